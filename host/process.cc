#include "host/process.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>

namespace upgrade::host {

std::string_view location_code(ErrorSite site) {
  switch (site) {
    case ErrorSite::READ_INPUT: return "0002:0010";
    case ErrorSite::WRITE_OUTPUT: return "0002:0020";
    case ErrorSite::FINISH_OUTPUT: return "0002:0030";
    case ErrorSite::CLOSE_OUTPUT: return "0002:0040";
    case ErrorSite::CLOSE_INPUT: return "0002:0050";
  }
  return "0000:0000";
}

std::string format_runtime_error(const RunTimeError& error) {
  char number[8];
  std::snprintf(number, sizeof number, "%03d", error.number % 1000);
  std::string line = "Runtime error ";
  line += number;
  line += " at ";
  line += location_code(error.site);
  line += ".\r\n";
  return line;
}

void PosixStandardOutput::write(std::string_view text) {
  while (!text.empty()) {
    const ssize_t n = ::write(STDOUT_FILENO, text.data(), text.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;  // nowhere left to report to
    text.remove_prefix(static_cast<std::size_t>(n));
  }
}

}  // namespace upgrade::host
