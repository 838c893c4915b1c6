#include "tests/e2e/pty_harness.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vterm.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "text/cp437.h"

namespace upgrade::e2e {

std::string program_en() { return UPGRADE_EN_PATH; }
std::string program_de() { return UPGRADE_DE_PATH; }

namespace {

Cell to_cell(const VTermScreenCell& source) {
  Cell cell;
  if (source.chars[0] == 0) {
    cell.text.push_back(' ');  // not = " ": GCC 12 warns falsely (-Wrestrict) on that assignment
  } else if (source.chars[0] == static_cast<std::uint32_t>(-1)) {
    // The right half of a wide character: its text is in the cell before.
  } else {
    for (int i = 0; i < VTERM_MAX_CHARS_PER_CELL && source.chars[i] != 0; ++i)
      text::append_utf8(cell.text, source.chars[i]);
  }
  cell.bold = source.attrs.bold;
  cell.italic = source.attrs.italic;
  cell.blink = source.attrs.blink;
  cell.reverse = source.attrs.reverse;
  cell.strike = source.attrs.strike;
  cell.underline = source.attrs.underline;
  cell.default_foreground = VTERM_COLOR_IS_DEFAULT_FG(&source.fg);
  cell.default_background = VTERM_COLOR_IS_DEFAULT_BG(&source.bg);
  return cell;
}

int remaining_ms(Clock::time_point deadline) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
  return left > 0 ? static_cast<int>(left) : 0;
}

Outcome outcome_of(int wait_status) {
  Outcome outcome;
  outcome.ended = true;
  if (WIFEXITED(wait_status)) {
    outcome.exited = true;
    outcome.status = WEXITSTATUS(wait_status);
  } else if (WIFSIGNALED(wait_status)) {
    outcome.signal = WTERMSIG(wait_status);
  }
  return outcome;
}

// Reaps the child within the deadline; kills it when the deadline passes.
Outcome reap(pid_t pid, Clock::time_point deadline) {
  for (;;) {
    int status = 0;
    const pid_t done = ::waitpid(pid, &status, WNOHANG);
    if (done == pid) return outcome_of(status);
    if (done < 0 && errno != EINTR) return Outcome{};
    if (Clock::now() >= deadline) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, &status, 0);
      return Outcome{};
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
}

std::vector<char*> argv_of(const std::string& program, const std::vector<std::string>& arguments,
                           std::vector<std::string>& storage) {
  storage.clear();
  storage.push_back(program);
  storage.insert(storage.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (auto& s : storage) argv.push_back(s.data());
  argv.push_back(nullptr);
  return argv;
}

// In the child, before exec: signals as a shell would leave them.
void reset_signals() {
  sigset_t none;
  sigemptyset(&none);
  ::sigprocmask(SIG_SETMASK, &none, nullptr);
  for (int s : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE, SIGTSTP, SIGTTOU, SIGTTIN, SIGCHLD})
    ::signal(s, SIG_DFL);
}

[[noreturn]] void child_fail(const char* what) {
  const int saved = errno;
  (void)!::write(STDERR_FILENO, what, std::strlen(what));
  (void)!::write(STDERR_FILENO, ": ", 2);
  const char* reason = std::strerror(saved);
  (void)!::write(STDERR_FILENO, reason, std::strlen(reason));
  _exit(127);
}

std::string read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace

// ---- Line

std::string Line::text() const { return text(0, length()); }

std::string Line::text(int column, int count) const {
  std::string out;
  for (int c = column; c < column + count && c < static_cast<int>(cells.size()); ++c) out += cells[c].text;
  return out;
}

int Line::length() const {
  int n = static_cast<int>(cells.size());
  while (n > 0 && cells[n - 1].text == " ") --n;
  return n;
}

// ---- Screen

struct ScreenCallbacks {
  static int push_line(int columns, const VTermScreenCell* cells, void* user) {
    auto* screen = static_cast<Screen*>(user);
    Line line;
    for (int c = 0; c < columns; ++c) line.cells.push_back(to_cell(cells[c]));
    screen->scrolled_.push_back(std::move(line));
    return 1;
  }
  static int property(VTermProp property, VTermValue* value, void* user) {
    auto* screen = static_cast<Screen*>(user);
    switch (property) {
      case VTERM_PROP_ALTSCREEN:
        screen->alternate_screen_ = value->boolean;
        break;
      case VTERM_PROP_REVERSE:
        screen->reverse_video_ = value->boolean;
        break;
      case VTERM_PROP_TITLE:
      case VTERM_PROP_ICONNAME:
        if (value->string) screen->title_ += value->string;
        break;
      default:
        break;
    }
    return 1;
  }
  static int bell(void* user) {
    ++static_cast<Screen*>(user)->bells_;
    return 1;
  }
};

namespace {
const VTermScreenCallbacks SCREEN_CALLBACKS = {
    .damage = nullptr,
    .moverect = nullptr,
    .movecursor = nullptr,
    .settermprop = ScreenCallbacks::property,
    .bell = ScreenCallbacks::bell,
    .resize = nullptr,
    .sb_pushline = ScreenCallbacks::push_line,
    .sb_popline = nullptr,
};
}  // namespace

Screen::Screen(int rows, int columns) : rows_(rows), columns_(columns) {
  vterm_ = vterm_new(rows, columns);
  vterm_set_utf8(vterm_, 1);
  screen_ = vterm_obtain_screen(vterm_);
  vterm_screen_enable_altscreen(screen_, 1);
  vterm_screen_set_callbacks(screen_, &SCREEN_CALLBACKS, this);
  vterm_screen_reset(screen_, 1);
}

Screen::~Screen() { vterm_free(vterm_); }

void Screen::resize(int rows, int columns) {
  vterm_set_size(vterm_, rows, columns);
  vterm_screen_flush_damage(screen_);
  rows_ = rows;
  columns_ = columns;
}

void Screen::feed(std::string_view bytes) {
  vterm_input_write(vterm_, bytes.data(), bytes.size());
  vterm_screen_flush_damage(screen_);
}

Line Screen::row(int r) const {
  Line line;
  for (int c = 0; c < columns_; ++c) {
    VTermScreenCell cell{};
    vterm_screen_get_cell(screen_, VTermPos{r, c}, &cell);
    line.cells.push_back(to_cell(cell));
  }
  return line;
}

std::vector<Line> Screen::transcript() const {
  std::vector<Line> lines = scrolled_;
  const int last = cursor().first;
  for (int r = 0; r <= last; ++r) lines.push_back(row(r));
  return lines;
}

std::pair<int, int> Screen::cursor() const {
  VTermPos pos{};
  vterm_state_get_cursorpos(vterm_obtain_state(vterm_), &pos);
  return {pos.row, pos.col};
}

bool Screen::pen_bold() const {
  VTermValue value{};
  vterm_state_get_penattr(vterm_obtain_state(vterm_), VTERM_ATTR_BOLD, &value);
  return value.boolean != 0;
}

std::string Screen::dump() const {
  std::ostringstream out;
  out << "screen " << columns_ << "x" << rows_ << ", cursor row " << cursor().first << " column "
      << cursor().second << ", " << scrolled_.size() << " rows scrolled off\n";
  for (int r = 0; r < rows_; ++r) {
    out << (r < 10 ? " " : "") << r << "|" << row(r).text() << "\n";
  }
  return out.str();
}

// ---- Session

Session::Session(const TempDir& directory, Options options)
    : directory_(directory), options_(std::move(options)), screen_(options_.rows, options_.columns) {
  master_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (master_ < 0 || ::grantpt(master_) != 0 || ::unlockpt(master_) != 0) throw std::runtime_error("no pty");
  char name[128];
  if (::ptsname_r(master_, name, sizeof name) != 0) throw std::runtime_error("no pty name");
  slave_name_ = name;
  winsize size{};
  size.ws_row = static_cast<unsigned short>(options_.rows);
  size.ws_col = static_cast<unsigned short>(options_.columns);
  ::ioctl(master_, TIOCSWINSZ, &size);

  // The parent holds the terminal side only until the child has it, so that
  // the end of the output is seen when the program closes it.
  const int slave = ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (slave < 0) throw std::runtime_error("cannot open pty slave");
  ::tcgetattr(slave, &before_);

  std::vector<std::string> storage;
  std::vector<char*> argv = argv_of(options_.program, options_.arguments, storage);
  const std::string directory_path = directory_.path();
  const std::string stdout_path = directory_ / "stdout.txt";
  const std::string stdin_path = options_.stdin_from ? options_.stdin_from->string() : std::string();
  // The stand-in shell tells the program's pid through this pipe.
  int pid_pipe[2];
  if (::pipe2(pid_pipe, O_CLOEXEC) != 0) throw std::runtime_error("no pipe");

  reaped_pid_ = ::fork();
  if (reaped_pid_ < 0) throw std::runtime_error("fork failed");
  if (reaped_pid_ == 0) {
    reset_signals();
    if (::setsid() < 0) child_fail("setsid");
    if (::ioctl(slave, TIOCSCTTY, 0) != 0) child_fail("TIOCSCTTY");
    if (options_.job_control) {
      ::signal(SIGTTOU, SIG_IGN);  // the shell hands the terminal to its job
      const pid_t job = ::fork();
      if (job < 0) child_fail("fork");
      if (job > 0) {
        ::setpgid(job, job);
        (void)!::write(pid_pipe[1], &job, sizeof job);
        ::close(slave);
        ::close(master_);
        // Waits for the job's end (its stops are not reported) and ends the
        // same way.
        int status = 0;
        while (::waitpid(job, &status, 0) < 0 && errno == EINTR) {
        }
        if (WIFEXITED(status)) _exit(WEXITSTATUS(status));
        const int signal_number = WIFSIGNALED(status) ? WTERMSIG(status) : SIGKILL;
        ::signal(signal_number, SIG_DFL);
        ::kill(::getpid(), signal_number);
        _exit(128 + signal_number);
      }
      ::setpgid(0, 0);
      if (::tcsetpgrp(slave, ::getpid()) != 0) child_fail("tcsetpgrp");
      ::signal(SIGTTOU, SIG_DFL);
    }
    int in = slave;
    if (!stdin_path.empty() && (in = ::open(stdin_path.c_str(), O_RDONLY)) < 0) child_fail("stdin");
    int out = slave;
    if (options_.capture_stdout &&
        (out = ::open(stdout_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644)) < 0) {
      child_fail("stdout");
    }
    ::dup2(in, STDIN_FILENO);
    ::dup2(out, STDOUT_FILENO);
    ::dup2(slave, STDERR_FILENO);
    if (::chdir(directory_path.c_str()) != 0) child_fail("chdir");
    ::execv(argv[0], argv.data());
    child_fail("exec");
  }
  ::close(slave);
  ::close(pid_pipe[1]);
  pid_ = reaped_pid_;
  if (options_.job_control) {
    pid_t job = -1;
    if (::read(pid_pipe[0], &job, sizeof job) != sizeof job) job = -1;
    pid_ = job;
  }
  ::close(pid_pipe[0]);
  if (pid_ <= 0) throw std::runtime_error("no pid of the program");
}

Session::~Session() {
  if (!outcome_ && reaped_pid_ > 0) {
    if (pid_ > 0) ::kill(pid_, SIGKILL);
    ::kill(reaped_pid_, SIGKILL);
    int status;
    ::waitpid(reaped_pid_, &status, 0);
  }
  if (master_ >= 0) ::close(master_);
}

void Session::type(std::string_view keys) {
  while (!keys.empty()) {
    const ssize_t n = ::write(master_, keys.data(), keys.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    keys.remove_prefix(static_cast<std::size_t>(n));
  }
}

void Session::send_signal(int signal_number) { ::kill(pid_, signal_number); }

void Session::write_to_terminal(std::string_view bytes) {
  const int slave = ::open(slave_name_.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (slave < 0) throw std::runtime_error("cannot open pty slave");
  while (!bytes.empty()) {
    const ssize_t n = ::write(slave, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  ::close(slave);
}

void Session::resize(int rows, int columns) {
  wait_until([] { return false; }, std::chrono::milliseconds(0));
  screen_.resize(rows, columns);
  winsize size{};
  size.ws_row = static_cast<unsigned short>(rows);
  size.ws_col = static_cast<unsigned short>(columns);
  ::ioctl(master_, TIOCSWINSZ, &size);
}

int Session::unread_input() const {
  const int slave = ::open(slave_name_.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (slave < 0) return -1;
  int count = -1;
  if (::ioctl(slave, FIONREAD, &count) != 0) count = -1;
  ::close(slave);
  return count;
}

bool Session::stopped() const {
  // The state follows the command name in parentheses, which may hold spaces.
  const std::string stat = read_file("/proc/" + std::to_string(pid_) + "/stat");
  const std::size_t end = stat.rfind(')');
  return end != std::string::npos && end + 2 < stat.size() && stat[end + 2] == 'T';
}

bool Session::pump(int timeout_ms) {
  if (output_ended_) return false;
  pollfd request{master_, POLLIN, 0};
  const int ready = ::poll(&request, 1, timeout_ms);
  if (ready <= 0) return true;
  char buffer[4096];
  const ssize_t n = ::read(master_, buffer, sizeof buffer);
  if (n > 0) {
    screen_.feed(std::string_view(buffer, static_cast<std::size_t>(n)));
    return true;
  }
  if (n < 0 && errno == EINTR) return true;
  output_ended_ = true;  // EIO: every descriptor of the terminal side is closed
  return false;
}

bool Session::wait_until(const std::function<bool()>& condition, std::chrono::milliseconds deadline) {
  const auto end = Clock::now() + deadline;
  for (;;) {
    // Take in everything already written before judging the screen.
    while (pump(0) && !output_ended_) {
      pollfd request{master_, POLLIN, 0};
      if (::poll(&request, 1, 0) <= 0) break;
    }
    if (condition()) return true;
    if (output_ended_ || Clock::now() >= end) return condition();
    pump(std::min(remaining_ms(end), 20));
  }
}

int Session::count_lines_starting(std::string_view text) const {
  int count = 0;
  for (const Line& line : screen_.transcript()) {
    if (line.text().starts_with(text)) ++count;
  }
  return count;
}

std::optional<Line> Session::last_line_starting(std::string_view text) const {
  std::optional<Line> found;
  for (const Line& line : screen_.transcript()) {
    if (line.text().starts_with(text)) found = line;
  }
  return found;
}

bool Session::wait_for_prompt(std::string_view prompt, int count) {
  // The prompt may carry trailing spaces that a row's text drops.
  std::string_view head = prompt;
  while (!head.empty() && head.back() == ' ') head.remove_suffix(1);
  return wait_until([&] {
           if (count_lines_starting(head) < count) return false;
           const termios now = settings_now();
           return (now.c_lflag & ICANON) == 0;
         }) &&
         wait_for_key_wait();
}

bool Session::wait_for_system_call(std::initializer_list<long> numbers) {
  const std::string path = "/proc/" + std::to_string(pid_) + "/syscall";
  // Where /proc does not show the call (a restricted ptrace scope, another
  // user), the wait cannot be seen: the test fails rather than guess.
  int hidden = 0;
  const bool found = wait_until([&] {
    // "running", or the number of the call the process is blocked in.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    char buffer[128];
    ssize_t n = -1;
    int error = 0;
    if (fd >= 0) {
      n = ::read(fd, buffer, sizeof buffer - 1);
      error = errno;
      ::close(fd);
    } else {
      error = errno;
    }
    if (n < 0 && (error == ENOENT || error == ESRCH)) return false;  // the program has ended
    if (n <= 0) {
      hidden = n < 0 ? error : EIO;
      return true;
    }
    buffer[n] = '\0';
    if (std::strncmp(buffer, "running", 7) == 0) return false;
    const long number = std::strtol(buffer, nullptr, 10);
    return std::find(numbers.begin(), numbers.end(), number) != numbers.end();
  });
  if (hidden != 0) {
    ADD_FAILURE() << "cannot see which system call the program is in: " << path << ": "
                  << std::strerror(hidden)
                  << ". The test waits for the program to block there and needs /proc to show it.";
    return false;
  }
  return found;
}

bool Session::wait_for_key_wait() {
#ifdef UPGRADE_PORTABLE_POSIX
  // The portable host waits in pselect.
  return wait_for_system_call({SYS_pselect6});
#elif defined(SYS_poll)
  return wait_for_system_call({SYS_poll, SYS_ppoll});
#else
  return wait_for_system_call({SYS_ppoll});
#endif
}

void Session::hold_output(bool hold) {
  const int slave = ::open(slave_name_.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (slave < 0) throw std::runtime_error("cannot open pty slave");
  ::tcflow(slave, hold ? TCOOFF : TCOON);
  ::close(slave);
}

bool Session::wait_for_text(std::string_view text) {
  return wait_until([&] {
    for (const Line& line : screen_.transcript()) {
      if (line.text().find(text) != std::string::npos) return true;
    }
    return false;
  });
}

Outcome Session::finish(std::chrono::milliseconds deadline) {
  if (outcome_) return *outcome_;
  const auto end = Clock::now() + deadline;
  while (!output_ended_ && Clock::now() < end) pump(std::min(remaining_ms(end), 50));
  outcome_ = reap(reaped_pid_, end);
  // A child killed at the deadline may have left output behind.
  while (pump(0) && !output_ended_) {
    pollfd request{master_, POLLIN, 0};
    if (::poll(&request, 1, 0) <= 0) break;
  }
  return *outcome_;
}

termios Session::settings_now() const {
  termios now{};
  ::tcgetattr(master_, &now);
  return now;
}

std::string Session::standard_output() const { return read_file(directory_ / "stdout.txt"); }

// ---- helpers

std::string settings_difference(const termios& before, const termios& after) {
  std::string out;
  struct Flag {
    const char* name;
    tcflag_t termios::*field;
    tcflag_t bit;
  };
  const Flag flags[] = {
      {"ICANON", &termios::c_lflag, ICANON}, {"ECHO", &termios::c_lflag, ECHO},
      {"ISIG", &termios::c_lflag, ISIG},     {"IEXTEN", &termios::c_lflag, IEXTEN},
      {"IXON", &termios::c_iflag, IXON},     {"ICRNL", &termios::c_iflag, ICRNL},
      {"OPOST", &termios::c_oflag, OPOST},   {"ONLCR", &termios::c_oflag, ONLCR},
  };
  for (const Flag& f : flags) {
    if ((before.*f.field & f.bit) != (after.*f.field & f.bit)) {
      out += std::string(f.name) + (after.*f.field & f.bit ? " set; " : " cleared; ");
    }
  }
  if (before.c_iflag != after.c_iflag) out += "c_iflag differs; ";
  if (before.c_oflag != after.c_oflag) out += "c_oflag differs; ";
  if (before.c_cflag != after.c_cflag) out += "c_cflag differs; ";
  if (before.c_lflag != after.c_lflag) out += "c_lflag differs; ";
  for (int i = 0; i < NCCS; ++i) {
    if (before.c_cc[i] != after.c_cc[i]) {
      out += "c_cc[" + std::to_string(i) + "] " + std::to_string(before.c_cc[i]) + " -> " +
             std::to_string(after.c_cc[i]) + "; ";
    }
  }
  return out;
}

DetachedRun run_detached(const TempDir& directory, const std::string& program,
                         const std::vector<std::string>& arguments, std::string_view input) {
  std::vector<std::string> command = {program};
  command.insert(command.end(), arguments.begin(), arguments.end());
  return testing::run_detached(directory.path(), std::move(command),
                               {.input = std::string(input), .deadline = WAIT});
}

int open_fifo_writer(const std::filesystem::path& path, std::chrono::milliseconds deadline) {
  const auto end = Clock::now() + deadline;
  for (;;) {
    // Non-blocking: ENXIO until the reader has opened its end.
    const int fd = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd >= 0) {
      const int flags = ::fcntl(fd, F_GETFL);
      ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
      return fd;
    }
    if (errno != ENXIO || Clock::now() >= end) return -1;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
}

bool write_all(int fd, const std::vector<std::uint8_t>& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

int utf8_length(std::string_view text) {
  int n = 0;
  for (char c : text) {
    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++n;
  }
  return n;
}

}  // namespace upgrade::e2e
