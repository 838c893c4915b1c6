// A file's extended attributes through Linux's API, which holds its POSIX
// ACL too.
#include <sys/types.h>
#include <sys/xattr.h>

#include <cerrno>
#include <string_view>

#include "host/posix/system_calls.h"

namespace upgrade::host::system {
namespace {

// Linux keeps a file's POSIX ACL in this attribute.
constexpr char ACL_ATTRIBUTE[] = "system.posix_acl_access";

}  // namespace

ExtendedAttributes::ExtendedAttributes(int file) : from_(file) {
  if (file < 0) return;
  names_.resize(4096);
  ssize_t size = ::flistxattr(file, names_.data(), names_.size());
  if (size < 0 && errno == ERANGE) {
    size = ::flistxattr(file, nullptr, 0);
    if (size > 0) {
      names_.resize(static_cast<std::size_t>(size));
      size = ::flistxattr(file, names_.data(), names_.size());
    }
  }
  names_.resize(size > 0 ? static_cast<std::size_t>(size) : 0);
  for (std::size_t at = 0; at < names_.size(); at += std::string_view(names_.data() + at).size() + 1) {
    if (std::string_view(names_.data() + at) == ACL_ATTRIBUTE) has_acl_ = true;
  }
}

bool ExtendedAttributes::copy_to(int file) const {
  if (names_.empty()) return true;
  std::vector<char> value(64 * 1024);
  const auto copy = [&](const char* attribute) {
    const ssize_t size = ::fgetxattr(from_, attribute, value.data(), value.size());
    return size >= 0 && ::fsetxattr(file, attribute, value.data(), static_cast<std::size_t>(size), 0) == 0;
  };
  for (std::size_t at = 0; at < names_.size(); at += std::string_view(names_.data() + at).size() + 1) {
    const char* attribute = names_.data() + at;
    if (std::string_view(attribute) != ACL_ATTRIBUTE) copy(attribute);
  }
  return !has_acl_ || copy(ACL_ATTRIBUTE);
}

}  // namespace upgrade::host::system
