// A file's ACL through the POSIX ACL calls, where the system has them; no
// other attribute: POSIX has no call for them.
#include <sys/acl.h>
#include <sys/types.h>

#include "host/posix/system_calls.h"

namespace upgrade::host::system {

ExtendedAttributes::ExtendedAttributes(int file) : from_(file) {
  if (file < 0) return;
  const acl_t acl = ::acl_get_fd(file);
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

bool ExtendedAttributes::copy_to(int file) const {
  if (!has_acl_) return true;
  const acl_t acl = ::acl_get_fd(from_);
  if (acl == nullptr) return false;
  const bool set = ::acl_set_fd(file, acl) == 0;
  ::acl_free(acl);
  return set;
}

}  // namespace upgrade::host::system
