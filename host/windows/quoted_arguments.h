// Splitting the command line that Windows hands a process as one text. Pure
// text work, with no Windows call, so that it is built and tested on every
// host.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace upgrade::host::windows {

// One argument, and which of its bytes stood in quotation marks.
struct CommandArgument {
  std::string text;
  std::vector<bool> quoted;  // one entry per byte of text
  bool operator==(const CommandArgument&) const = default;
};

// Splits a command line given as one string (Windows): at every run of bytes
// 0x00 to 0x20, as DOS did, but a quotation mark starts or ends a quoted run,
// in which those bytes belong to the argument, and is itself dropped, so that
// a name with spaces can be given as Windows programs expect. An argument
// that holds nothing but quotation marks is dropped, so that an argument is
// never empty.
std::vector<CommandArgument> split_command_line(std::string_view command_line);

// The same, the texts only.
std::vector<std::string> split_quoted_arguments(std::string_view command_line);

}  // namespace upgrade::host::windows
