// How POSIX writes a path: '/' between components, no root set apart (an
// absolute path begins with an empty component). Pure text work, built on
// every host, so that the walk can be tested with it anywhere.
#pragma once

#include <string>

#include "host/lookup/path_walk.h"

namespace upgrade::host {

extern const PathSyntax POSIX_PATHS;

// A path's folder ("." for a bare name, "/" in the root) and its last
// component.
struct PathParts {
  std::string directory;
  std::string name;
};
PathParts split_path(const std::string& path);

}  // namespace upgrade::host
