#include "host/posix/signals.h"

#include <cerrno>
#include <csignal>

#include "host/break_flag.h"
#include "host/posix/tty_terminal.h"
#include "host/screen_flags.h"
#include "host/temporary_output.h"

namespace upgrade::host {
namespace {

void on_break(int) { raise_break(); }

void on_fatal_signal(int signal_number) {
  remove_temporary_output();
  put_terminal_back();
  ::signal(signal_number, SIG_DFL);
  ::raise(signal_number);
}

void on_resize(int) { raise_resize(); }

void install(int signal_number, void (*handler)(int)) {
  struct sigaction action {};
  sigemptyset(&action.sa_mask);
  action.sa_handler = handler;
  // File operations go on; the key wait (ppoll) returns all the same.
  action.sa_flags = SA_RESTART;
  ::sigaction(signal_number, &action, nullptr);
}

// A job-control stop (SIGTSTP: kill -TSTP, or the suspend key outside the
// prompt): the terminal as found, then the stop itself, by the signal's
// default action; once continued, the program's settings again.
void on_stop(int signal_number) {
  const int saved_errno = errno;
  put_terminal_back();
  ::signal(signal_number, SIG_DFL);
  sigset_t stop;
  sigemptyset(&stop);
  sigaddset(&stop, signal_number);
  ::sigprocmask(SIG_UNBLOCK, &stop, nullptr);
  // Stops here until SIGCONT. In a process group that no shell controls
  // (an orphaned one) the kernel drops the stop, and the run goes on.
  ::raise(signal_number);
  ::sigprocmask(SIG_BLOCK, &stop, nullptr);
  install(signal_number, on_stop);
  resume_terminal();
  errno = saved_errno;
}

// SIGCONT, also after a stop by SIGSTOP, which no handler sees: the shell
// may have set its own settings meanwhile.
void on_continue(int) {
  const int saved_errno = errno;
  resume_terminal();
  errno = saved_errno;
}

}  // namespace

void install_signal_handlers() {
  struct sigaction action {};
  sigemptyset(&action.sa_mask);
  action.sa_handler = on_break;
  action.sa_flags = 0;  // no SA_RESTART: a waiting key read returns at once
  ::sigaction(SIGINT, &action, nullptr);

  action.sa_handler = on_fatal_signal;
  for (int signal_number : {SIGTERM, SIGHUP, SIGQUIT}) ::sigaction(signal_number, &action, nullptr);

  install(SIGWINCH, on_resize);
  // A stop that the starting shell has set to be ignored stays ignored.
  struct sigaction stop {};
  ::sigaction(SIGTSTP, nullptr, &stop);
  if (stop.sa_handler != SIG_IGN) install(SIGTSTP, on_stop);
  install(SIGCONT, on_continue);

  ::signal(SIGPIPE, SIG_IGN);
  ::signal(SIGXFSZ, SIG_IGN);
}

void install_break_handling() { install_signal_handlers(); }

}  // namespace upgrade::host
