// POSIX itself has no API for a file's ACL or other extended attributes:
// none is read, and a replaced output keeps its owner, group and permission
// bits only.
#include "host/posix/system_calls.h"

namespace upgrade::host::system {

ExtendedAttributes::ExtendedAttributes(int, const char*) {}

ExtendedAttributes::~ExtendedAttributes() = default;

bool ExtendedAttributes::copy_to(int) const { return true; }

// POSIX cannot tell.
bool may_have_default_acl(int) { return true; }

}  // namespace upgrade::host::system
