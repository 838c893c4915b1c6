#include "host/standard_streams.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace upgrade::host {
namespace {

class PosixStandardOutput : public StandardOutput {
 public:
  explicit PosixStandardOutput(int stream) : stream_(stream) {}
  void write(std::string_view text) override {
    while (!text.empty()) {
      const ssize_t n = ::write(stream_, text.data(), text.size());
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return;  // nowhere left to report to
      text.remove_prefix(static_cast<std::size_t>(n));
    }
  }

 private:
  int stream_;
};

}  // namespace

bool open_standard_streams() {
  for (const int stream : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
    if (::fcntl(stream, F_GETFD) >= 0 || errno != EBADF) continue;
    // The lowest free number is the stream's, as the lower ones are open.
    const int fd = ::open("/dev/null", stream == STDIN_FILENO ? O_RDONLY : O_WRONLY);
    if (fd != stream) {
      if (fd >= 0) ::close(fd);
      return false;
    }
  }
  return true;
}

StandardOutput& process_standard_output() {
  static PosixStandardOutput output(STDOUT_FILENO);
  return output;
}

StandardOutput& process_standard_error() {
  static PosixStandardOutput error(STDERR_FILENO);
  return error;
}

}  // namespace upgrade::host
