// The folders of a Windows host, for the name lookup: GetFileAttributesW and
// FindFirstFileW, the name of what a path finds as its folder spells it (the
// file system matches letter case itself, and short 8.3 names too), a folder
// named by its full path in upper case.
#pragma once

#include <optional>
#include <string>

#include "host/lookup/path_walk.h"

namespace upgrade::host::windows {

// The identity and stamp of the folder that holds `path` (UTF-8), as the
// listings know them.
std::optional<FolderState> state_of_folder_holding(const std::string& path);

}  // namespace upgrade::host::windows
