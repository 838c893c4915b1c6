// The folders of a POSIX host, for the name lookup: lstat, stat and
// opendir, a folder named by its device and inode.
#pragma once

#include <optional>

#include "host/path_walk.h"

namespace upgrade::host {

// The identity of the folder open as `directory`, as the listings know it.
std::optional<FolderIdentity> folder_identity(int directory);

}  // namespace upgrade::host
