// The output's folder and the output without a name, as Linux makes them.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "host/posix/system_calls.h"

namespace upgrade::host::system {

int open_folder(const char* path) { return ::open(path, O_PATH | O_DIRECTORY | O_CLOEXEC); }

bool close_reports_errors(int folder) {
  constexpr long EXT4 = 0xEF53, XFS = 0x58465342, BTRFS = 0x9123683E, TMPFS = 0x01021994;
  struct statfs info;
  if (::fstatfs(folder, &info) != 0) return true;
  const long type = static_cast<long>(info.f_type);
  return type != EXT4 && type != XFS && type != BTRFS && type != TMPFS;
}

int open_unnamed(int folder) {
  int fd;
  do {
    fd = ::openat(folder, ".", O_WRONLY | O_TMPFILE | O_CLOEXEC | O_NOCTTY, 0666);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

// By its descriptor, which Linux allows the process that made the file; an
// older kernel allows it only through the file's name in /proc.
int link_unnamed(int fd, int at, const char* name) {
  if (::linkat(fd, "", at, name, AT_EMPTY_PATH) == 0) return 0;
  if (errno != ENOENT && errno != EPERM && errno != EINVAL) return -1;
  char by_proc[32];
  std::snprintf(by_proc, sizeof by_proc, "/proc/self/fd/%d", fd);
  return ::linkat(AT_FDCWD, by_proc, at, name, AT_SYMLINK_FOLLOW);
}

}  // namespace upgrade::host::system
