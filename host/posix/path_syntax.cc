#include "host/posix/path_syntax.h"

namespace upgrade::host {
namespace {

std::size_t no_root(std::string_view) { return 0; }

// The current directory for the first component, the root after an empty
// one, else the path so far.
std::string folder_to_search(const std::string& path, bool first) {
  return first ? "." : (path.empty() ? "/" : path);
}

}  // namespace

const PathSyntax POSIX_PATHS{'/', "/", no_root, folder_to_search};

PathParts split_path(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return {".", path};
  return {slash == 0 ? "/" : path.substr(0, slash), path.substr(slash + 1)};
}

}  // namespace upgrade::host
