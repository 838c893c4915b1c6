#include "host/windows/quoted_arguments.h"

namespace upgrade::host::windows {

std::vector<std::string> split_quoted_arguments(std::string_view command_line) {
  std::vector<std::string> arguments;
  std::size_t i = 0;
  while (i < command_line.size()) {
    while (i < command_line.size() && static_cast<unsigned char>(command_line[i]) <= 0x20) ++i;
    std::string argument;
    bool quoted = false;
    while (i < command_line.size() && (quoted || static_cast<unsigned char>(command_line[i]) > 0x20)) {
      if (command_line[i] == '"') {
        quoted = !quoted;
      } else {
        argument += command_line[i];
      }
      ++i;
    }
    if (!argument.empty()) arguments.push_back(std::move(argument));
  }
  return arguments;
}

}  // namespace upgrade::host::windows
