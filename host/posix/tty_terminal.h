// The terminals of this host: the controlling terminal, or, without one,
// standard error for the dialogue and standard input for the name
// (open_terminal, host/terminal.h). The controlling terminal does not echo
// keys for the whole run; its settings as found come back on every way out.
#pragma once

namespace upgrade::host {

// For the signal handlers (host/posix/signals.h), async-signal-safe; neither
// does anything while no controlling terminal is open.

// Puts the controlling terminal back as it was found, with the normal
// rendition, before the process ends or stops.
void put_terminal_back();

// After a stop: the program's settings again, and a notice to the console,
// which draws the line being typed again.
void resume_terminal();

}  // namespace upgrade::host
