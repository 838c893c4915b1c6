// The command line of a Windows process, which Windows hands over as one
// UTF-16 text.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace upgrade::host::windows {

// The text after the program's name, UTF-8. The name is skipped as Windows
// reads it: up to the closing quote when it begins with one, else up to the
// first space or tab.
std::string command_tail(std::wstring_view command_line);

// The process's own command line, through GetCommandLineW.
std::string process_command_tail();

// The files (not folders) of `folder` (UTF-8, "." the current one), through
// FindFirstFileExW, for host/windows/wildcards.h.
std::optional<std::vector<std::string>> list_files(const std::string& folder);

}  // namespace upgrade::host::windows
