#include "tests/memory_folders.h"

namespace upgrade::testing {

MemoryFolders::Parts MemoryFolders::split(const std::string& path) const {
  const auto is_separator = [&](char c) {
    return std::string_view(syntax_.separators).find(c) != std::string_view::npos;
  };
  Parts parts;
  std::size_t at = syntax_.root_length(path);
  // An absolute POSIX path: its root is the empty first component.
  if (at == 0 && !path.empty() && is_separator(path[0])) at = 1;
  parts.root = path.substr(0, at);
  for (char& c : parts.root) {
    if (is_separator(c)) c = '/';
  }
  // "C:" is the current folder of drive C: here its root.
  if (!parts.root.empty() && parts.root.back() == ':') parts.root += '/';
  while (at <= path.size()) {
    std::size_t end = at;
    while (end < path.size() && !is_separator(path[end])) ++end;
    const std::string component = path.substr(at, end - at);
    if (component == "..") {
      if (!parts.components.empty()) parts.components.pop_back();
    } else if (!component.empty() && component != ".") {
      parts.components.push_back(component);
    }
    at = end + 1;
  }
  return parts;
}

std::string MemoryFolders::key(const Parts& parts, std::size_t count) const {
  std::string key = parts.root;
  for (std::size_t i = 0; i < count; ++i) {
    if (i > 0) key += '/';
    key += parts.components[i];
  }
  if (matches_letter_case_) {
    for (char& c : key) {
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
  }
  return key;
}

std::string MemoryFolders::key(const std::string& path) const {
  const Parts parts = split(path);
  return key(parts, parts.components.size());
}

void MemoryFolders::add_file(const std::string& path) {
  const Parts parts = split(path);
  for (std::size_t i = 0; i < parts.components.size(); ++i) {
    const std::string folder = key(parts, i);
    folders_.insert(folder);
    if (names_[folder].insert(parts.components[i]).second) ++changes_[folder];
    spelled_[key(parts, i + 1)] = parts.components[i];
  }
}

std::optional<std::string> MemoryFolders::spelling(const std::string& prefix, const std::string& component) {
  const auto found = spelled_.find(key(prefix + component));
  if (found == spelled_.end()) return std::nullopt;
  return found->second;
}

std::optional<host::FolderState> MemoryFolders::state(const std::string& folder) {
  const std::string folder_key = key(folder);
  if (folders_.count(folder_key) == 0) return std::nullopt;
  return host::FolderState{{0, 0, folder_key}, {changes_[folder_key], 0}};
}

std::optional<host::NameList> MemoryFolders::list(const std::string& folder) {
  ++lists;
  const std::string folder_key = key(folder);
  if (folders_.count(folder_key) == 0 || unreadable_.count(folder_key) != 0) return std::nullopt;
  host::NameList names;
  for (const std::string& name : names_[folder_key]) names.push_back(name);
  return names;
}

std::size_t MemoryFolders::spellings_cheaper_than_listing(const std::string& folder,
                                                          const host::FolderState& /*state*/) {
  return unreadable_.count(key(folder)) != 0 ? 0 : spellings_worth_asking;
}

}  // namespace upgrade::testing
