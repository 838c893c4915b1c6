// A file's ACL through the POSIX ACL calls, where the system has them; no
// other attribute: POSIX has no call for them.
#include <fcntl.h>
#include <sys/acl.h>
#include <sys/types.h>
#include <unistd.h>

#include "host/posix/system_calls.h"

namespace upgrade::host::system {

ExtendedAttributes::ExtendedAttributes(int folder, const char* name) {
  // Read from the file itself: readable, or else writable.
  from_ = ::openat(folder, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (from_ < 0) from_ = ::openat(folder, name, O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (from_ < 0) return;
  const acl_t acl = ::acl_get_fd(from_);
  if (acl == nullptr) return;
  // Entries beyond the owner's, the group's and the others' make an ACL
  // that the permission bits alone do not hold.
  acl_entry_t entry;
  for (int which = ACL_FIRST_ENTRY; ::acl_get_entry(acl, which, &entry) == 1; which = ACL_NEXT_ENTRY) {
    acl_tag_t tag;
    if (::acl_get_tag_type(entry, &tag) == 0 && (tag == ACL_USER || tag == ACL_GROUP || tag == ACL_MASK))
      has_acl_ = true;
  }
  ::acl_free(acl);
}

ExtendedAttributes::~ExtendedAttributes() {
  if (from_ >= 0) ::close(from_);
}

bool ExtendedAttributes::copy_to(int file) const {
  if (!has_acl_) return true;
  const acl_t acl = ::acl_get_fd(from_);
  if (acl == nullptr) return false;
  const bool set = ::acl_set_fd(file, acl) == 0;
  ::acl_free(acl);
  return set;
}

// The POSIX ACL calls read a folder's default ACL only by its path, which
// the folder open for naming files does not keep.
bool may_have_default_acl(int) { return true; }

}  // namespace upgrade::host::system
