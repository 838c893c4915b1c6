// The wait for bytes through POSIX's pselect, which sets the signal mask for
// the wait atomically as ppoll does.
#include <sys/select.h>

#include "host/posix/system_calls.h"

namespace upgrade::host::system {

int wait_readable(int fd, const timespec* timeout, const sigset_t* mask) {
  // A descriptor beyond what a set holds is not waited for: its read waits
  // instead, and a break ends that read (SIGINT has no SA_RESTART), only
  // one that came just before it is not seen until the next byte.
  if (fd >= FD_SETSIZE) return 1;
  fd_set readable;
  FD_ZERO(&readable);
  FD_SET(fd, &readable);
  return ::pselect(fd + 1, &readable, nullptr, nullptr, timeout, mask);
}

}  // namespace upgrade::host::system
