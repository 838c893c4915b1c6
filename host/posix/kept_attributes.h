// What a replaced output keeps of the file it replaces: its owner, group,
// permission bits, ACL and other attributes, as far as allowed, no one
// gaining a right.
#pragma once

#include <sys/stat.h>

#include <string>

#include "host/file_system.h"
#include "host/posix/system_calls.h"

namespace upgrade::host {

// In a directory with the sticky bit (such as /tmp) only the owner of a
// file, or of the directory, may replace it: whether that keeps this user
// from replacing `file`.
bool sticky_directory_keeps(const struct stat& directory, const OutputName::Seen& file);

// Whether a file that this user makes in `directory` with the permission
// bits of `existing` gets the owner, group and permission bits of
// `existing` as it is made, where no default ACL of the folder sets them:
// this user's owner and group are the file's, the folder's group is too
// (whichever of the two a new file takes), and the umask takes no bit away.
bool made_as(const struct stat& directory, const OutputName::Seen& existing);

// Gives the new file `fd` the owner, group, permission bits and attributes
// (`attributes`, read from it) of `existing`, the file `name` in `folder`
// that it replaces; with `made_so`, it was made with its owner, group and
// bits (made_as, and no ACL). False when its ACL cannot be kept.
bool take_over_attributes(int fd, int folder, const std::string& name, const OutputName::Seen& existing,
                          const system::ExtendedAttributes& attributes, bool made_so);

}  // namespace upgrade::host
