// Writing all of a text to a descriptor, for the dialogue and the standard
// streams (the output's blocks go through FileSystem::write, which cuts a
// part back instead).
#pragma once

#include <string_view>

namespace upgrade::host {

// Writes every byte, again after a short write or an interrupted one: 0, or
// the error number (ENOSPC for a write that stores nothing). Async-signal-
// safe.
int write_all(int fd, std::string_view text);

}  // namespace upgrade::host
