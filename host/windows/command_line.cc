#include "host/windows/command_line.h"

#include <windows.h>

#include "host/program_arguments.h"
#include "host/windows/quoted_arguments.h"
#include "host/windows/wide_text.h"
#include "host/windows/wildcards.h"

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

std::optional<std::vector<std::string>> list_files(const std::string& folder) {
  auto pattern = utf8_to_wide(folder);
  if (!pattern) return std::nullopt;
  if (!pattern->empty() && pattern->back() != L'\\' && pattern->back() != L'/' && pattern->back() != L':') {
    *pattern += L'\\';
  }
  *pattern += L'*';
  // Every name, compared by the long name only: the file system's own
  // matching would take the short 8.3 names too (*.DBF finding A.DBFX).
  WIN32_FIND_DATAW entry;
  const HANDLE search =
      ::FindFirstFileExW(pattern->c_str(), FindExInfoBasic, &entry, FindExSearchNameMatch, nullptr, 0);
  if (search == INVALID_HANDLE_VALUE) return std::nullopt;
  std::vector<std::string> names;
  do {
    if ((entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0)
      names.push_back(wide_to_utf8(entry.cFileName));
  } while (::FindNextFileW(search, &entry));
  ::FindClose(search);
  return names;
}

}  // namespace upgrade::host::windows

namespace upgrade::host {

std::vector<std::string> program_arguments(int /*argc*/, char** /*argv*/) {
  // Quotation marks group a name with spaces; * and ? outside them are
  // expanded here, as no Windows shell does.
  return windows::expand_wildcards(windows::split_command_line(windows::process_command_tail()),
                                   windows::list_files);
}

}  // namespace upgrade::host
