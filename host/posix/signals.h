// The signals a POSIX run answers. install_break_handling (host/break_flag.h)
// installs them on this host.
#pragma once

namespace upgrade::host {

// Installs the signal handlers: SIGINT is the break key; SIGTERM, SIGHUP and
// SIGQUIT remove the temporary output file (host/temporary_output.h), restore
// the terminal and then end the process as the signal does; SIGTSTP restores
// it and stops, SIGCONT sets the program's settings again and has the console
// draw the typed line again; SIGWINCH has the console read the width again;
// SIGPIPE and SIGXFSZ are ignored so that a failed write reports its error.
void install_signal_handlers();

}  // namespace upgrade::host
