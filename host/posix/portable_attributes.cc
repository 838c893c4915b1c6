// POSIX itself has no API for a file's ACL or other extended attributes:
// none is read, and a replaced output keeps its owner, group and permission
// bits only.
#include "host/posix/system_calls.h"

namespace upgrade::host::system {

ExtendedAttributes::ExtendedAttributes(int file) : from_(file) {}

bool ExtendedAttributes::copy_to(int) const { return true; }

}  // namespace upgrade::host::system
