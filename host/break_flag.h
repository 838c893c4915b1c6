// The break key: set by the signal handler (or the console control handler)
// at any moment, tested and cleared by the console only.
#pragma once

namespace upgrade::host {

void raise_break();
bool break_pending();
void clear_break();

// Installs what raises the break and answers the host's other ways to end or
// pause the run, per host: the signal handlers (host/posix/signals.h), the
// console control handler (host/windows/console_control.h).
void install_break_handling();

}  // namespace upgrade::host
