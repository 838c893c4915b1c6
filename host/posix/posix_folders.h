// The folders of a POSIX host, for the name lookup: lstat, stat and
// opendir, a folder named by its device and inode.
#pragma once

#include <sys/stat.h>

#include "host/file_system.h"
#include "host/lookup/path_walk.h"

namespace upgrade::host {

// The identity and stamp of a folder, from what stat said of it, as the
// listings know them.
FolderState folder_state(const struct stat& directory);

// Which file `info` tells of.
FileIdentity file_identity(const struct stat& info);

}  // namespace upgrade::host
