// The folders of a POSIX host, for the name lookup: lstat, stat and
// opendir, a folder named by its device and inode.
#pragma once

#include <sys/stat.h>

#include <optional>

#include "host/path_walk.h"

namespace upgrade::host {

// The identity and stamp of the folder open as `directory`, as the listings
// know them.
std::optional<FolderState> folder_state(int directory);
// The same from what fstat said of it.
FolderState folder_state(const struct stat& directory);

}  // namespace upgrade::host
