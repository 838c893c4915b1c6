#include "host/windows/path_syntax.h"

namespace upgrade::host::windows {
namespace {

bool is_separator(char c) { return c == '/' || c == '\\'; }

// The current folder, or of the drive for "C:"; else the path so far.
std::string folder_to_search(const std::string& path, bool first) {
  return path.empty() ? "." : (first && path.back() == ':' ? path + "." : path);
}

}  // namespace

std::size_t root_length(std::string_view name) {
  const auto drive_length = [](std::string_view rest) -> std::size_t {
    if (rest.size() >= 2 && rest[1] == ':' && ((rest[0] | 0x20) >= 'a' && (rest[0] | 0x20) <= 'z')) {
      return rest.size() >= 3 && is_separator(rest[2]) ? 3 : 2;
    }
    return 0;
  };
  // Up to `parts` further components, each with its separator.
  const auto share_end = [&](std::size_t at, int parts) {
    for (int part = 0; part < parts && at < name.size(); ++part) {
      while (at < name.size() && !is_separator(name[at])) ++at;
      if (at < name.size()) ++at;
    }
    return at;
  };
  if (name.size() >= 4 && is_separator(name[0]) && is_separator(name[1]) && is_separator(name[3])) {
    if (name[2] == '.') return name.size();
    if (name[2] == '?') {
      const std::string_view rest = name.substr(4);
      if (const std::size_t drive = drive_length(rest)) return 4 + drive;
      if (rest.size() >= 4 && (rest.substr(0, 3) == "UNC" || rest.substr(0, 3) == "unc") &&
          is_separator(rest[3])) {
        return share_end(8, 2);
      }
      return name.size();
    }
  }
  if (name.size() >= 2 && is_separator(name[0]) && is_separator(name[1])) return share_end(2, 2);
  if (const std::size_t drive = drive_length(name)) return drive;
  if (is_separator(name[0])) return 1;
  return 0;
}

const PathSyntax WINDOWS_PATHS{'\\', "/\\", root_length, folder_to_search};

std::size_t last_component_at(std::string_view path) {
  const std::size_t separator = path.find_last_of("\\/:");
  return separator == std::string_view::npos ? 0 : separator + 1;
}

std::size_t last_component_at(std::wstring_view path) {
  const std::size_t separator = path.find_last_of(L"\\/:");
  return separator == std::wstring_view::npos ? 0 : separator + 1;
}

}  // namespace upgrade::host::windows
