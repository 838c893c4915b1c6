// A file's extended attributes through Linux's API, which holds its POSIX
// ACL too.
#include <fcntl.h>
#include <sys/types.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string_view>

#include "host/posix/system_calls.h"

namespace upgrade::host::system {
namespace {

// Linux keeps a file's POSIX ACL in this attribute, and a folder's default
// ACL in the other.
constexpr char ACL_ATTRIBUTE[] = "system.posix_acl_access";
constexpr char DEFAULT_ACL_ATTRIBUTE[] = "system.posix_acl_default";

// The path of `name` in the folder open as `folder`, through /proc: Linux
// has no call that lists a file's attributes relative to a folder.
std::string through_proc(int folder, const char* name) {
  char path[40];
  std::snprintf(path, sizeof path, "/proc/self/fd/%d/", folder);
  return path + std::string(name);
}

}  // namespace

ExtendedAttributes::ExtendedAttributes(int folder, const char* name) : path_(through_proc(folder, name)) {
  // Listed by path, one call where opening the file for it takes three;
  // without /proc, through the file opened, readable or else writable.
  const auto list = [&](char* into, std::size_t size) {
    return from_ >= 0 ? ::flistxattr(from_, into, size) : ::llistxattr(path_.c_str(), into, size);
  };
  names_.resize(4096);
  ssize_t size = list(names_.data(), names_.size());
  if (size < 0 && errno == ENOENT) {
    from_ = ::openat(folder, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (from_ < 0) from_ = ::openat(folder, name, O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    size = from_ >= 0 ? list(names_.data(), names_.size()) : -1;
  }
  if (size < 0 && errno == ERANGE) {
    size = list(nullptr, 0);
    if (size > 0) {
      names_.resize(static_cast<std::size_t>(size));
      size = list(names_.data(), names_.size());
    }
  }
  names_.resize(size > 0 ? static_cast<std::size_t>(size) : 0);
  for (std::size_t at = 0; at < names_.size(); at += std::string_view(names_.data() + at).size() + 1) {
    if (std::string_view(names_.data() + at) == ACL_ATTRIBUTE) has_acl_ = true;
  }
}

ExtendedAttributes::~ExtendedAttributes() {
  if (from_ >= 0) ::close(from_);
}

bool ExtendedAttributes::copy_to(int file) const {
  if (names_.empty()) return true;
  std::vector<char> value(64 * 1024);
  const auto copy = [&](const char* attribute) {
    const ssize_t size = from_ >= 0 ? ::fgetxattr(from_, attribute, value.data(), value.size())
                                    : ::lgetxattr(path_.c_str(), attribute, value.data(), value.size());
    return size >= 0 && ::fsetxattr(file, attribute, value.data(), static_cast<std::size_t>(size), 0) == 0;
  };
  for (std::size_t at = 0; at < names_.size(); at += std::string_view(names_.data() + at).size() + 1) {
    const char* attribute = names_.data() + at;
    if (std::string_view(attribute) != ACL_ATTRIBUTE) copy(attribute);
  }
  return !has_acl_ || copy(ACL_ATTRIBUTE);
}

bool may_have_default_acl(int folder) {
  char path[32];
  std::snprintf(path, sizeof path, "/proc/self/fd/%d", folder);
  // None there, or none on this file system.
  return ::getxattr(path, DEFAULT_ACL_ATTRIBUTE, nullptr, 0) >= 0 || (errno != ENODATA && errno != ENOTSUP);
}

}  // namespace upgrade::host::system
