// From a file name as the program holds it to a path on this host: the walk
// of host/lookup/path_walk.h over this host's folders.
#pragma once

#include <optional>
#include <string>

#include "host/file_name.h"
#include "host/lookup/path_walk.h"

namespace upgrade::host {

// The folders of this host (POSIX calls, or the Windows API), for the walk.
Folders& host_folders();

// The lookup of host/lookup/path_walk.h on this host, reading each folder anew; a
// FolderListings over host_folders() keeps them for the run.
std::optional<std::string> to_host_path(const FileName& name);

}  // namespace upgrade::host
