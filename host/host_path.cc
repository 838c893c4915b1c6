#include "host/host_path.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <vector>

#include "engine/upper_case.h"
#include "host/cp437.h"

namespace upgrade::host {
namespace {

bool exists(const std::string& path) {
  struct stat info;
  return ::lstat(path.c_str(), &info) == 0;
}

// Folds by the rule the program upper-cases names with, so that a file on
// disk named with a tilde is found by the upper-cased name, which holds a
// circumflex in its place. The rule touches ASCII bytes only, so it applies
// to the UTF-8 names on disk unchanged.
std::string fold(std::string_view text) {
  std::string out(text);
  engine::upper_case(out);
  return out;
}

std::optional<std::string> find_folded(const std::string& directory, const std::string& component) {
  DIR* dir = ::opendir(directory.empty() ? "." : directory.c_str());
  if (dir == nullptr) return std::nullopt;
  const std::string wanted = fold(component);
  std::vector<std::string> matches;
  while (const dirent* entry = ::readdir(dir)) {
    if (fold(entry->d_name) == wanted) matches.emplace_back(entry->d_name);
  }
  ::closedir(dir);
  if (matches.empty()) return std::nullopt;
  return *std::min_element(matches.begin(), matches.end());
}

}  // namespace

std::optional<std::string> to_host_path(std::string_view name) {
  if (name.empty()) return std::nullopt;
  std::string path;  // what has been resolved so far, without a trailing '/'
  std::size_t start = 0;
  bool first = true;
  while (start <= name.size()) {
    std::size_t end = name.find_first_of("/\\", start);
    if (end == std::string_view::npos) end = name.size();
    const std::string component = cp437_to_utf8(name.substr(start, end - start));
    const std::string directory = first ? "." : (path.empty() ? "/" : path);
    if (!first) path += '/';
    if (component.empty() || component == "." || component == "..") {
      path += component;
    } else {
      const bool as_written = exists(path + component);
      const auto match = as_written ? std::nullopt : find_folded(directory, component);
      path += match ? *match : component;
    }
    first = false;
    start = end + 1;
  }
  return path;
}

}  // namespace upgrade::host
