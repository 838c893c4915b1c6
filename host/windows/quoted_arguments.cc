#include "host/windows/quoted_arguments.h"

namespace upgrade::host::windows {

std::vector<CommandArgument> split_command_line(std::string_view command_line) {
  std::vector<CommandArgument> arguments;
  std::size_t i = 0;
  while (i < command_line.size()) {
    while (i < command_line.size() && static_cast<unsigned char>(command_line[i]) <= 0x20) ++i;
    CommandArgument argument;
    bool quoted = false;
    while (i < command_line.size() && (quoted || static_cast<unsigned char>(command_line[i]) > 0x20)) {
      if (command_line[i] == '"') {
        quoted = !quoted;
      } else {
        argument.text += command_line[i];
        argument.quoted.push_back(quoted);
      }
      ++i;
    }
    if (!argument.text.empty()) arguments.push_back(std::move(argument));
  }
  return arguments;
}

std::vector<std::string> split_quoted_arguments(std::string_view command_line) {
  std::vector<std::string> texts;
  for (CommandArgument& argument : split_command_line(command_line))
    texts.push_back(std::move(argument.text));
  return texts;
}

}  // namespace upgrade::host::windows
