// The wait for bytes through Linux's ppoll.
#include <poll.h>

#include "host/posix/system_calls.h"

namespace upgrade::host::system {

int wait_readable(int fd, const timespec* timeout, const sigset_t* mask) {
  pollfd request{fd, POLLIN, 0};
  return ::ppoll(&request, 1, timeout, mask);
}

}  // namespace upgrade::host::system
