#include "host/windows/command_line.h"

#include <windows.h>

#include "host/program_arguments.h"
#include "host/windows/quoted_arguments.h"
#include "host/windows/wide_text.h"

namespace upgrade::host::windows {

std::string command_tail(std::wstring_view command_line) {
  std::size_t at = 0;
  if (!command_line.empty() && command_line[0] == L'"') {
    const std::size_t close = command_line.find(L'"', 1);
    at = close == std::wstring_view::npos ? command_line.size() : close + 1;
  }
  while (at < command_line.size() && command_line[at] != L' ' && command_line[at] != L'\t') ++at;
  return wide_to_utf8(command_line.substr(at));
}

std::string process_command_tail() { return command_tail(::GetCommandLineW()); }

}  // namespace upgrade::host::windows

namespace upgrade::host {

std::vector<std::string> program_arguments(int /*argc*/, char** /*argv*/) {
  // Quotation marks group a name with spaces.
  return windows::split_quoted_arguments(windows::process_command_tail());
}

}  // namespace upgrade::host
