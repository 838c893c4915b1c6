// From a file name as the program holds it to a path on this host.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace upgrade::host {

// Translates a code page 437 name into a host path: '/' and '\' both separate
// components, the text becomes UTF-8, and each component that does not exist
// as written is matched against its directory with both sides upper-cased
// by the file-name rule (so letter case, and ` { } ~ against @ [ ] ^, do not
// count), the first match in name order. A component with no match is kept
// as written, so a file to be created gets the name as given. Nothing for an
// empty name.
std::optional<std::string> to_host_path(std::string_view name);

}  // namespace upgrade::host
