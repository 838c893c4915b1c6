// The output's folder with POSIX calls only: opened for reading (or for
// searching, where the system has O_SEARCH), and no file without a name, so
// that the output is made under a temporary name beside its own.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "host/posix/system_calls.h"

namespace upgrade::host::system {

int open_folder(const char* path) {
  const int fd = ::open(path, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
#ifdef O_SEARCH
  if (fd < 0 && errno == EACCES) return ::open(path, O_SEARCH | O_DIRECTORY | O_CLOEXEC);
#endif
  return fd;
}

bool close_reports_errors(int) { return true; }

int open_unnamed(int) {
  errno = EOPNOTSUPP;
  return -1;
}

int link_unnamed(int, int, const char*) {
  errno = EOPNOTSUPP;
  return -1;
}

}  // namespace upgrade::host::system
