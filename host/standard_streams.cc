#include "host/standard_streams.h"

#include <cstring>
#include <string>

namespace upgrade::host {

void report_on_standard_error(std::string_view program, std::string_view what, int error) {
  std::string line(program);
  line += ": ";
  line += what;
  line += ": ";
  line += std::strerror(error);
  line += '\n';
  process_standard_error().write(line);
}

}  // namespace upgrade::host
