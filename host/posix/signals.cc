#include "host/posix/signals.h"

#include <signal.h>

#include <cerrno>
#include <csignal>

#include "host/break_flag.h"
#include "host/posix/system_calls.h"
#include "host/posix/tty_terminal.h"
#include "host/screen_flags.h"
#include "host/temporary_output.h"

namespace upgrade::host {
namespace {

void on_break(int) { raise_break(); }

// A signal that ends the process: the temporary output goes and the
// terminal is put back, then the signal ends the process as it would have.
// Raised here it stays pending until the handler returns.
void on_fatal_signal(int signal_number) {
  remove_temporary_output();
  put_terminal_back();
  ::signal(signal_number, SIG_DFL);
  ::raise(signal_number);
}

// A fault of the program itself (a bad access, an abort): the state may be
// damaged, so only the one unlinkat of names already in place and the
// terminal settings saved at the start put back (tcsetattr and a write, both
// safe in a handler); then the default action, when the faulting
// instruction runs again or at once.
void on_fault(int signal_number) {
  remove_temporary_output();
  put_terminal_back();
  ::signal(signal_number, SIG_DFL);
  ::raise(signal_number);
}

// Signals whose default action ends the process, besides SIGINT (the break),
// SIGKILL and SIGSTOP (no handler sees them), SIGPIPE and SIGXFSZ (ignored,
// so that the failed write reports its error) and the faults below.
// The system's own, the real-time ones among them, follow
// (host/posix/system_calls.h).
constexpr int ENDING_SIGNALS[] = {SIGTERM, SIGHUP,    SIGQUIT, SIGUSR1, SIGUSR2,
                                  SIGALRM, SIGVTALRM, SIGPROF, SIGXCPU};
constexpr int FAULT_SIGNALS[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGTRAP, SIGSYS};

// The fault handlers run on a stack of their own, so that a stack overflow
// still has its temporary output removed.
alignas(16) char fault_stack[64 * 1024];

void on_resize(int) { raise_resize(); }

void install(int signal_number, void (*handler)(int)) {
  struct sigaction action {};
  sigemptyset(&action.sa_mask);
  action.sa_handler = handler;
  // File operations go on; the key wait returns all the same.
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
  // A break ignored at the start (a job that a script started in the
  // background) stays ignored, as every signal does.
  struct sigaction action {
  }, found{};
  sigemptyset(&action.sa_mask);
  action.sa_handler = on_break;
  action.sa_flags = 0;  // no SA_RESTART: a waiting key read returns at once
  if (::sigaction(SIGINT, &action, &found) == 0 && found.sa_handler == SIG_IGN) {
    ::sigaction(SIGINT, &found, nullptr);
  }

  // A signal that the starting program set to be ignored (nohup) stays
  // ignored. While one handler runs, the others wait.
  const auto install_ending = [](int signal_number, void (*handler)(int), int flags) {
    struct sigaction ending {
    }, found{};
    sigfillset(&ending.sa_mask);
    ending.sa_handler = handler;
    ending.sa_flags = flags;
    if (::sigaction(signal_number, &ending, &found) == 0 && found.sa_handler == SIG_IGN)
      ::sigaction(signal_number, &found, nullptr);
  };
  for (const int signal_number : ENDING_SIGNALS) install_ending(signal_number, on_fatal_signal, 0);
  for (const int signal_number : system::other_ending_signals())
    install_ending(signal_number, on_fatal_signal, 0);
  stack_t stack{};
  stack.ss_sp = fault_stack;
  stack.ss_size = sizeof fault_stack;
  const bool own_stack = ::sigaltstack(&stack, nullptr) == 0;
  for (const int signal_number : FAULT_SIGNALS)
    install_ending(signal_number, on_fault, own_stack ? SA_ONSTACK : 0);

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
