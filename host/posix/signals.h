// The signals a POSIX run answers. install_break_handling (host/break_flag.h)
// installs them on this host.
#pragma once

namespace upgrade::host {

// Installs the signal handlers: SIGINT is the break key; every other signal
// whose default action ends the process (SIGTERM, SIGHUP, SIGQUIT, SIGUSR1,
// SIGALRM, SIGXCPU, the real-time signals, ...) removes the temporary output
// file (host/temporary_output.h), restores the terminal and then ends the
// process as the signal does, and the faults (SIGSEGV, SIGBUS, SIGFPE,
// SIGILL, SIGABRT, ...) remove the file and restore the terminal before
// their default action; a signal ignored at the start stays ignored, SIGINT
// too. SIGTSTP restores the terminal
// and stops, SIGCONT sets the program's settings again and has the console
// draw the typed line again; SIGWINCH has the console read the width again;
// SIGPIPE and SIGXFSZ are ignored so that a failed write reports its error.
void install_signal_handlers();

}  // namespace upgrade::host
