// How POSIX writes a path: '/' between components, no root set apart (an
// absolute path begins with an empty component). Pure text work, built on
// every host, so that the walk can be tested with it anywhere.
#pragma once

#include "host/lookup/path_walk.h"

namespace upgrade::host {

extern const PathSyntax POSIX_PATHS;

}  // namespace upgrade::host
