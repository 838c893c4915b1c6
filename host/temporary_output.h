// The temporary file that the output is written to before it takes the
// output's name, kept where the handlers that end the process (the fatal
// signals on POSIX, the console control handler on Windows) can remove it.
// Each host has its own source; the file is noted as the host names it.
#pragma once

#include <string>

namespace upgrade::host {

// POSIX: notes the file `name` in the directory open as `directory` as the
// one to remove if the process is ended by a signal. Called with the fatal
// signals blocked, so that a handler never sees half a name.
void hold_temporary_output(int directory, const char* name);

// Windows: notes the file at `path` (UTF-16) as the one to remove when the
// console is closed (or the user logs off), which ends the process from the
// console control handler's thread.
void hold_temporary_output(const std::wstring& path);

// Forgets the file, after it was renamed or removed (a handler that runs
// in between removes a name that is gone).
void release_temporary_output();

// Removes the file noted, if any. On POSIX async-signal-safe: one unlinkat
// of names already in place. On Windows at once, or, while the file is still
// open, when the process ends.
void remove_temporary_output();

}  // namespace upgrade::host
