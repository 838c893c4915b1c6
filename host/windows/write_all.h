// Writing all of a text to a file, a pipe or the console, for the dialogue
// and the standard streams (the output's blocks go through
// FileSystem::write, which cuts a part back instead).
#pragma once

#include <string_view>

namespace upgrade::host::windows {

// Writes every byte with WriteFile, again after a short write: 0, or the
// error number (ENOSPC for a write that stores nothing). `handle` is a
// HANDLE.
int write_all(void* handle, std::string_view bytes);

// The same for UTF-16 text with WriteConsoleW.
int write_console_all(void* console, std::wstring_view text);

}  // namespace upgrade::host::windows
