// How Windows writes a path: drive letters, UNC shares, the "\\?\" and
// "\\.\" forms, '\' between the components the walk makes (both separators
// read). Pure text work, with no Windows call, so that it is built and tested
// on every host.
#pragma once

#include <cstddef>
#include <string_view>

#include "host/lookup/path_walk.h"

namespace upgrade::host::windows {

// The part of the path that is not looked up by name: a drive ("C:" or
// "C:\"), a UNC share ("\\server\share\"), a root ("\"), the "\\?\" prefix
// with the drive or share after it; a path in the "\\.\" device form is
// taken whole. Its length in `name`.
std::size_t root_length(std::string_view name);

extern const PathSyntax WINDOWS_PATHS;

// Where the last component of a path begins: after its last '\', '/' or the
// ':' of a drive (0 when it has none of them).
std::size_t last_component_at(std::string_view path);
std::size_t last_component_at(std::wstring_view path);

}  // namespace upgrade::host::windows
