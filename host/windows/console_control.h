// The break key on Windows: Ctrl-C and Ctrl-Break reach the console control
// handler, which runs in a thread of its own; it sets the break flag and an
// event that a key wait watches beside the input.
#pragma once

namespace upgrade::host::windows {

// Installs the console control handler: Ctrl-C and Ctrl-Break are the break
// key; when the console is closed, or the user logs off or the system shuts
// down, the temporary output file is removed (host/temporary_output.h)
// and the console put back before the process ends. Windows has no job
// control and no resize signal: a resize arrives as a console input event.
void install_control_handler();

// The event set with each break, or nothing before install_control_handler.
void* break_event();

// Puts the console back as it was found: called on every way out, by the
// terminal, at exit and when the console window is closed.
void restore_console();

// Registered by the console terminal: what restore_console runs.
void set_console_restorer(void (*restore)());

}  // namespace upgrade::host::windows
