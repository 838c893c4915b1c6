// What a replaced output keeps of the file it replaces: its owner, group,
// permission bits, ACL and other attributes, as far as allowed, no one
// gaining a right.
#pragma once

#include <sys/stat.h>

#include <string>

#include "host/file_system.h"

namespace upgrade::host {

// In a directory with the sticky bit (such as /tmp) only the owner of a
// file, or of the directory, may replace it: whether that keeps this user
// from replacing `file`.
bool sticky_directory_keeps(const struct stat& directory, const OutputName::Seen& file);

// Gives the new file `fd` the owner, group, permission bits and attributes
// of `existing`, the file `name` in `folder` that it replaces; false when
// its ACL cannot be kept.
bool take_over_attributes(int fd, int folder, const std::string& name, const OutputName::Seen& existing);

}  // namespace upgrade::host
