#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "host/posix/kept_attributes.h"
#include "host/posix/system_calls.h"

namespace upgrade::host {
namespace {

// The rights (4 read, 2 write, 1 search) this user has on the file `name` in
// `folder`, as its mode and ACL grant them.
mode_t rights_on(int folder, const char* name) {
  mode_t rights = 0;
  if (::faccessat(folder, name, R_OK, AT_EACCESS) == 0) rights |= 4;
  if (::faccessat(folder, name, W_OK, AT_EACCESS) == 0) rights |= 2;
  if (::faccessat(folder, name, X_OK, AT_EACCESS) == 0) rights |= 1;
  return rights;
}

// This process's user, group and umask, asked once a run (the umask is
// asked by setting it, and set back at once).
uid_t this_user() {
  static const uid_t me = ::geteuid();
  return me;
}
gid_t this_group() {
  static const gid_t mine = ::getegid();
  return mine;
}
mode_t umask_in_force() {
  static const mode_t mask = [] {
    const mode_t found = ::umask(077);
    ::umask(found);
    return found;
  }();
  return mask;
}

}  // namespace

bool sticky_directory_keeps(const struct stat& directory, const OutputName::Seen& file) {
  return (directory.st_mode & S_ISVTX) != 0 && this_user() != 0 && file.owner != this_user() &&
         directory.st_uid != this_user();
}

bool made_as(const struct stat& directory, const OutputName::Seen& existing) {
  return existing.owner == this_user() && existing.group == this_group() &&
         directory.st_gid == this_group() && (existing.mode & 0777 & umask_in_force()) == 0;
}

bool take_over_attributes(int fd, int folder, const std::string& name, const OutputName::Seen& existing,
                          const system::ExtendedAttributes& attributes, bool made_so) {
  if (made_so) return attributes.copy_to(fd);
  // The owner and group; where they cannot be kept, no one may gain a right:
  // the new owner (this user) gets the rights it had, the old owner nothing
  // beyond its own, the new group none. An ACL names its rights relative to
  // the owner and group, so without them it cannot be kept.
  const uid_t owner = static_cast<uid_t>(existing.owner);
  const gid_t group = static_cast<gid_t>(existing.group);
  mode_t mode = static_cast<mode_t>(existing.mode) & 0777;
  if (::fchown(fd, owner, group) != 0) {
    ::fchown(fd, static_cast<uid_t>(-1), group);
    struct stat made;
    if (attributes.has_acl() || ::fstat(fd, &made) != 0) return false;
    if (made.st_uid != owner) {
      const mode_t owner_rights = (mode >> 6) & 7;
      mode = (rights_on(folder, name.c_str()) << 6) | (mode & 077 & (owner_rights << 3 | owner_rights));
    }
    if (made.st_gid != group) mode &= ~static_cast<mode_t>(070);
  }
  bool kept = ::fchmod(fd, mode) == 0 || !attributes.has_acl();
  // The attributes, the ACL last, which sets the permission bits it holds.
  if (!attributes.copy_to(fd)) kept = false;
  return kept;
}

}  // namespace upgrade::host
