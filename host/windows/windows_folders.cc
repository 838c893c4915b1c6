#include "host/windows/windows_folders.h"

#include <windows.h>

#include "host/lookup/host_path.h"
#include "host/windows/path_syntax.h"
#include "host/windows/wide_text.h"

namespace upgrade::host::windows {
namespace {

bool is_separator(char c) { return c == '/' || c == '\\'; }

// A folder by its full path, its letters upper-case: Windows gives no
// identity without opening the folder, and the path is made from the
// current folder alone, without a call to the file system. Two spellings of
// a folder that the text does not join (a short 8.3 name, a link) read it
// twice, no more.
std::optional<FolderIdentity> identity_by_path(const std::string& folder) {
  const auto wide = utf8_to_wide(folder);
  if (!wide) return std::nullopt;
  const DWORD size = ::GetFullPathNameW(wide->c_str(), 0, nullptr, nullptr);
  if (size == 0) return std::nullopt;
  std::wstring full(size, L'\0');
  const DWORD length = ::GetFullPathNameW(wide->c_str(), size, full.data(), nullptr);
  if (length == 0 || length >= size) return std::nullopt;
  full.resize(length);
  // "C:\Data\" and "C:\Data" are one folder; a root keeps its separator.
  while (full.size() > 3 && (full.back() == L'\\' || full.back() == L'/')) full.pop_back();
  const int upper_size = ::LCMapStringEx(L"", LCMAP_UPPERCASE, full.data(), static_cast<int>(full.size()),
                                         nullptr, 0, nullptr, nullptr, 0);
  if (upper_size <= 0) return std::nullopt;
  std::wstring upper(static_cast<std::size_t>(upper_size), L'\0');
  ::LCMapStringEx(L"", LCMAP_UPPERCASE, full.data(), static_cast<int>(full.size()), upper.data(), upper_size,
                  nullptr, nullptr, 0);
  return FolderIdentity{0, 0, wide_to_utf8(upper)};
}

// When the folder's entries last changed: NTFS sets a folder's last write
// time when a name in it comes or goes. All zero when it cannot be asked.
FolderStamp stamp_of(const std::string& folder) {
  const auto wide = utf8_to_wide(folder);
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!wide || !::GetFileAttributesExW(wide->c_str(), GetFileExInfoStandard, &data)) return {};
  const auto written =
      static_cast<std::int64_t>((static_cast<std::uint64_t>(data.ftLastWriteTime.dwHighDateTime) << 32) |
                                data.ftLastWriteTime.dwLowDateTime);
  return {written * 100, 0};
}

class WindowsFolders : public Folders {
 public:
  const PathSyntax& syntax() const override { return WINDOWS_PATHS; }

  std::optional<std::string> spelling(const std::string& prefix, const std::string& component) override {
    const std::string path = prefix + component;
    // FindFirstFileW would take these as wildcards; no file name holds them.
    if (path.find_first_of("*?") != std::string::npos) return std::nullopt;
    const auto wide = utf8_to_wide(path);
    if (!wide || ::GetFileAttributesW(wide->c_str()) == INVALID_FILE_ATTRIBUTES) return std::nullopt;
    WIN32_FIND_DATAW entry;
    const HANDLE search = ::FindFirstFileW(wide->c_str(), &entry);
    if (search == INVALID_HANDLE_VALUE) return std::nullopt;
    ::FindClose(search);
    return wide_to_utf8(entry.cFileName);
  }

  std::optional<FolderState> state(const std::string& folder) override {
    auto identity = identity_by_path(folder);
    if (!identity) return std::nullopt;
    return FolderState{std::move(*identity), stamp_of(folder)};
  }

  std::optional<NameList> list(const std::string& folder) override {
    const auto pattern = utf8_to_wide(folder + (is_separator(folder.back()) ? "*" : "\\*"));
    if (!pattern) return std::nullopt;
    WIN32_FIND_DATAW entry;
    const HANDLE search = ::FindFirstFileW(pattern->c_str(), &entry);
    if (search == INVALID_HANDLE_VALUE) return std::nullopt;
    NameList names;
    do {
      names.push_back(wide_to_utf8(entry.cFileName));
    } while (::FindNextFileW(search, &entry));
    ::FindClose(search);
    return names;
  }
};

}  // namespace

std::optional<FolderState> state_of_folder_holding(const std::string& path) {
  const std::size_t at = last_component_at(path);
  // "C:NAME" is in the current folder of drive C.
  const std::string folder =
      at == 0 ? "." : (path[at - 1] == ':' ? path.substr(0, at) + "." : path.substr(0, at));
  return host_folders().state(folder);
}

}  // namespace upgrade::host::windows

namespace upgrade::host {

Folders& host_folders() {
  static windows::WindowsFolders folders;
  return folders;
}

}  // namespace upgrade::host
