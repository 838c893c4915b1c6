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

}  // namespace

bool sticky_directory_keeps(const struct stat& directory, const OutputName::Seen& file) {
  const uid_t me = ::geteuid();
  return (directory.st_mode & S_ISVTX) != 0 && me != 0 && file.owner != me && directory.st_uid != me;
}

bool take_over_attributes(int fd, int folder, const std::string& name, const OutputName::Seen& existing) {
  // The old file's attributes, read from the file itself: readable, or
  // else writable, as the checks before found it.
  int old = ::openat(folder, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (old < 0)
    old = ::openat(folder, name.c_str(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  const system::ExtendedAttributes attributes(old);
  const auto done = [&](bool kept) {
    if (old >= 0) ::close(old);
    return kept;
  };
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
    if (attributes.has_acl() || ::fstat(fd, &made) != 0) return done(false);
    if (made.st_uid != owner) {
      const mode_t owner_rights = (mode >> 6) & 7;
      mode = (rights_on(folder, name.c_str()) << 6) | (mode & 077 & (owner_rights << 3 | owner_rights));
    }
    if (made.st_gid != group) mode &= ~static_cast<mode_t>(070);
  }
  bool kept = ::fchmod(fd, mode) == 0 || !attributes.has_acl();
  // The attributes, the ACL last, which sets the permission bits it holds.
  if (old >= 0 && !attributes.copy_to(fd)) kept = false;
  return done(kept);
}

}  // namespace upgrade::host
