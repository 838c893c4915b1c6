#include "host/posix/tty_terminal.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

#include "host/break_flag.h"
#include "host/open_line.h"
#include "host/posix/system_calls.h"
#include "host/posix/write_all.h"
#include "host/screen_flags.h"
#include "host/terminal.h"

namespace upgrade::host {
namespace {

constexpr char RENDITION_NORMAL[] = "\x1b[22m";

// What the signal handlers and the exit hook need to put the terminal back,
// and to set the program's own settings again after a stop. `settings` is
// written once, when the terminal is opened; `in_force` by set_mode only.
struct SavedTerminal {
  int fd = -1;
  termios settings{};  // as found
  termios in_force{};  // as the program has set them
};
SavedTerminal saved;

void restore_terminal() {
  if (saved.fd < 0) return;
  ::tcsetattr(saved.fd, TCSANOW, &saved.settings);
}

// The signals whose handlers read `saved.in_force`.
sigset_t job_control_signals() {
  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, SIGTSTP);
  sigaddset(&signals, SIGCONT);
  return signals;
}

void set_mode(const termios& mode) {
  // Blocked meanwhile, so that a stop never finds the copy half written.
  const sigset_t job = job_control_signals();
  sigset_t before;
  ::sigprocmask(SIG_BLOCK, &job, &before);
  saved.in_force = mode;
  ::tcsetattr(saved.fd, TCSANOW, &saved.in_force);
  ::sigprocmask(SIG_SETMASK, &before, nullptr);
}

int poll_read_byte(int fd, int timeout_ms) {
  // The break key must not be lost between the caller's last test of the
  // flag and the wait: SIGINT stays blocked until the wait unblocks it
  // atomically, and a break that came before is seen here. So are a resize
  // and a stop, which the console answers by drawing the line again; not
  // within a key's bytes (a timed wait), which come together anyway.
  constexpr int WATCHED[] = {SIGINT, SIGWINCH, SIGTSTP, SIGCONT};
  sigset_t interrupt, waiting;
  sigemptyset(&interrupt);
  for (int signal_number : WATCHED) sigaddset(&interrupt, signal_number);
  ::sigprocmask(SIG_BLOCK, &interrupt, &waiting);
  for (int signal_number : WATCHED) sigdelset(&waiting, signal_number);
  int ready = -1;
  errno = EINTR;
  if (!break_pending() && !(timeout_ms < 0 && (resize_pending() || resume_pending()))) {
    const timespec timeout{timeout_ms / 1000, (timeout_ms % 1000) * 1000000L};
    ready = system::wait_readable(fd, timeout_ms < 0 ? nullptr : &timeout, &waiting);
  }
  const int poll_error = errno;
  ::sigprocmask(SIG_UNBLOCK, &interrupt, nullptr);
  if (ready < 0) return poll_error == EINTR ? Terminal::INTERRUPTED : Terminal::END_OF_INPUT;
  if (ready == 0) return Terminal::TIMED_OUT;
  unsigned char byte;
  const ssize_t n = ::read(fd, &byte, 1);
  if (n == 1) return byte;
  if (n < 0 && errno == EINTR) return Terminal::INTERRUPTED;
  return Terminal::END_OF_INPUT;
}

class TtyTerminal : public Terminal {
 public:
  // A terminal of -1 is none (RedirectedTerminal without one).
  explicit TtyTerminal(int fd) : fd_(fd) {
    if (fd < 0) return;
    saved.fd = fd;
    ::tcgetattr(fd, &saved.settings);
    std::atexit(restore_terminal);
    set_mode(quiet_mode());
  }
  ~TtyTerminal() override {
    if (fd_ < 0) return;
    set_mode(saved.settings);  // what a continue after this point sets again
    saved.fd = -1;
    ::close(fd_);
  }

  bool is_interactive() const override { return true; }

  int width() override {
    winsize size{};
    if (::ioctl(fd_, TIOCGWINSZ, &size) == 0 && size.ws_col > 0) return size.ws_col;
    return 80;
  }

  // Console output does not fail; nothing to do about it if it does.
  void write(std::string_view bytes) override { write_all(fd_, bytes); }

  void begin_line_input() override {
    termios raw = quiet_mode();
    raw.c_lflag &= ~(ICANON | ECHO);    // key by key; the console echoes itself
    raw.c_iflag &= ~IXON;               // Ctrl-S is an editing key, not flow control
    raw.c_iflag &= ~ICRNL;              // Enter arrives as CR, Ctrl-J as LF
    raw.c_cc[VSUSP] = _POSIX_VDISABLE;  // Ctrl-Z is ignored, not a suspend
    raw.c_cc[VQUIT] = _POSIX_VDISABLE;  // Ctrl-\ is ignored, not a quit
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    // ISIG stays on: the interrupt character is the break key.
    set_mode(raw);
  }

  void end_line_input() override { set_mode(quiet_mode()); }

  int read_byte(int timeout_ms) override { return poll_read_byte(fd_, timeout_ms); }

  void discard_input() override { ::tcflush(fd_, TCIFLUSH); }

 protected:
  int fd() const { return fd_; }

 private:
  // The settings for the whole run: as found, but keys typed are not shown.
  // The console echoes what it reads itself, and the break key's "^C" is
  // its own; keys typed during the conversion stay off the report.
  static termios quiet_mode() {
    termios quiet = saved.settings;
    quiet.c_lflag &= ~(ECHO | ECHONL);
    return quiet;
  }

  int fd_;
};

// The dialogue when standard output is no terminal (a log, a pipe): plain
// text lines to standard output; a name is typed on the controlling
// terminal, which shows the prompt and the line as its driver echoes and
// edits it, or, without one (fd < 0), read from standard input.
class RedirectedTerminal : public TtyTerminal {
 public:
  explicit RedirectedTerminal(int fd) : TtyTerminal(fd) {}

  bool is_interactive() const override { return false; }
  int width() override { return 80; }

  void write(std::string_view bytes) override {
    write_all(STDOUT_FILENO, bytes);
    open_line_.follow(bytes);
  }

  void begin_line_input() override {
    if (fd() < 0) return;
    prompt_due_ = true;
    set_mode(saved.settings);  // the line as the terminal's driver edits and echoes it
  }

  void end_line_input() override {
    prompt_due_ = false;
    if (fd() >= 0) TtyTerminal::end_line_input();
  }

  int read_byte(int timeout_ms) override {
    if (fd() < 0) return poll_read_byte(STDIN_FILENO, timeout_ms);
    // The prompt, written out before the first key is waited for.
    if (prompt_due_) {
      write_all(fd(), open_line_.text());
      prompt_due_ = false;
    }
    return poll_read_byte(fd(), timeout_ms);
  }

  void discard_input() override {
    if (fd() >= 0) TtyTerminal::discard_input();
  }

 private:
  OpenLine open_line_;  // the prompt, when a name is asked
  bool prompt_due_ = false;
};

class StreamTerminal : public Terminal {
 public:
  bool is_interactive() const override { return false; }
  int width() override { return 80; }
  void write(std::string_view bytes) override { write_all(STDERR_FILENO, bytes); }
  void begin_line_input() override {}
  void end_line_input() override {}
  int read_byte(int timeout_ms) override { return poll_read_byte(STDIN_FILENO, timeout_ms); }
  void discard_input() override {}
};

}  // namespace

void put_terminal_back() {
  restore_terminal();
  if (saved.fd >= 0) write_all(saved.fd, {RENDITION_NORMAL, sizeof RENDITION_NORMAL - 1});
}

void resume_terminal() {
  if (saved.fd < 0) return;
  ::tcsetattr(saved.fd, TCSANOW, &saved.in_force);
  raise_resume();
}

std::unique_ptr<Terminal> open_terminal() {
  int fd = ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (fd >= 0 && !::isatty(fd)) {
    ::close(fd);
    fd = -1;
  }
  // Standard output redirected: the dialogue follows it, so that a log or a
  // pipe holds it; a name is still typed on the terminal.
  if (!::isatty(STDOUT_FILENO)) return std::make_unique<RedirectedTerminal>(fd);
  if (fd >= 0) return std::make_unique<TtyTerminal>(fd);
  return std::make_unique<StreamTerminal>();
}

}  // namespace upgrade::host
