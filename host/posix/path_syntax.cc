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

}  // namespace upgrade::host
