// Runs the real programs on a pseudo-terminal whose output is drawn by a
// terminal emulator (libvterm), so that tests see what a user would see.
#pragma once

#include <sys/types.h>
#include <termios.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tests/detached_run.h"
#include "tests/temp_dir.h"

struct VTerm;
struct VTermScreen;

namespace upgrade::e2e {

using Clock = std::chrono::steady_clock;

// Deadlines, not pauses: a wait ends as soon as its condition holds, and a
// program that hangs fails the test when the deadline passes.
inline constexpr std::chrono::milliseconds WAIT{15000};

// Paths of the two programs under test, given by the build.
std::string program_en();
std::string program_de();

using testing::TempDir;

// One character cell as the emulator holds it.
struct Cell {
  std::string text;  // UTF-8; a blank cell is " ", the right half of a wide character ""
  bool bold = false;
  bool italic = false;
  bool blink = false;
  bool reverse = false;
  bool strike = false;
  int underline = 0;
  bool default_foreground = true;
  bool default_background = true;

  // Nothing but the bold bit differs from the normal rendition.
  bool plain_colours_and_modes() const {
    return !italic && !blink && !reverse && !strike && underline == 0 && default_foreground &&
           default_background;
  }
};

// One row of the screen or of the scroll-back.
struct Line {
  std::vector<Cell> cells;

  // The row as UTF-8 with trailing blanks removed.
  std::string text() const;
  // `count` cells from column `column` (0-based), blanks kept.
  std::string text(int column, int count) const;
  // Characters in text(): the columns up to the last non-blank one.
  int length() const;
  bool bold(int column) const { return cells.at(column).bold; }
};

// A libvterm screen with its scroll-back and the terminal properties that
// escape sequences could have changed.
class Screen {
 public:
  Screen(int rows, int columns);
  ~Screen();
  Screen(const Screen&) = delete;
  Screen& operator=(const Screen&) = delete;

  void feed(std::string_view bytes);
  // As a terminal window resized: rows keep their cells up to the new width
  // (no reflow), the cursor stays within the screen.
  void resize(int rows, int columns);

  int rows() const { return rows_; }
  int columns() const { return columns_; }
  Line row(int r) const;
  // Rows scrolled off the top, oldest first, then the rows on the screen down
  // to the cursor's row.
  std::vector<Line> transcript() const;
  // Cursor as (row, column), 0-based.
  std::pair<int, int> cursor() const;
  // The pen that the next character would be drawn with is bold.
  bool pen_bold() const;
  bool alternate_screen() const { return alternate_screen_; }
  bool reverse_video() const { return reverse_video_; }
  const std::string& title() const { return title_; }
  int bells() const { return bells_; }
  // The screen as text with row numbers, for failure messages.
  std::string dump() const;

 private:
  friend struct ScreenCallbacks;

  int rows_;
  int columns_;
  VTerm* vterm_;
  VTermScreen* screen_;
  std::vector<Line> scrolled_;
  bool alternate_screen_ = false;
  bool reverse_video_ = false;
  std::string title_;
  int bells_ = 0;
};

// How the program ended.
using Outcome = testing::ProgramEnd;

struct Options {
  std::string program;
  std::vector<std::string> arguments;
  int rows = 25;
  int columns = 80;
  // Standard input from this file instead of the terminal.
  std::optional<std::filesystem::path> stdin_from;
  // Standard output into stdout.txt in the session's directory (read with
  // Session::standard_output) instead of the terminal.
  bool capture_stdout = false;
  // The program runs as a job of a stand-in shell: in a process group of its
  // own, the terminal's foreground group, below a session leader that waits
  // for it. So job control works as under a real shell: a stop (SIGTSTP)
  // stops it, where the kernel would drop the stop of a session leader's
  // group (an orphaned one).
  bool job_control = false;
};

// The program running in `directory` on a new pseudo-terminal that is its
// controlling terminal. The destructor kills a child that is still running.
class Session {
 public:
  Session(const TempDir& directory, Options options);
  ~Session();
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  void type(std::string_view keys);
  void send_signal(int signal_number);
  // Writes to the terminal as another program on it would (a shell telling
  // of a stopped job).
  void write_to_terminal(std::string_view bytes);
  // Takes in the output written so far, then resizes the window: the
  // emulator first, then the terminal, which sends SIGWINCH.
  void resize(int rows, int columns);
  // The program is stopped (job control), as /proc shows it.
  bool stopped() const;
  // Bytes of typed input that the terminal holds for the program to read
  // (in canonical mode: those of whole lines); -1 when it cannot be asked.
  int unread_input() const;

  // Reads the terminal output into the screen until `condition` holds or the
  // deadline passes; the result says which.
  bool wait_until(const std::function<bool()>& condition, std::chrono::milliseconds deadline = WAIT);
  // Waits until `count` lines of the transcript begin with `prompt` and the
  // program has put the terminal into key-by-key input for the last of them.
  bool wait_for_prompt(std::string_view prompt, int count = 1);
  bool wait_for_text(std::string_view text);
  // Waits until the program is blocked waiting for a key. A signal sent then
  // finds it inside the wait, not on its way there.
  bool wait_for_key_wait();
  // Waits until the program is inside one of these system calls (numbers
  // from <sys/syscall.h>), as /proc shows it. Where /proc does not show it,
  // the test fails, saying so, and the result is false.
  bool wait_for_system_call(std::initializer_list<long> numbers);
  // Stops (true) or resumes (false) the program's output to the terminal, as
  // flow control does: its next write to the terminal blocks.
  void hold_output(bool hold);
  // Lines of the transcript that begin with `text`.
  int count_lines_starting(std::string_view text) const;
  // The last line of the transcript that begins with `text`.
  std::optional<Line> last_line_starting(std::string_view text) const;

  // Reads until the program closes the terminal, then collects its end.
  Outcome finish(std::chrono::milliseconds deadline = WAIT);

  const Screen& screen() const { return screen_; }
  pid_t pid() const { return pid_; }
  const termios& settings_before() const { return before_; }
  termios settings_now() const;
  std::string standard_output() const;

 private:
  // Reads what is there, waiting at most `timeout_ms`; false at end of output.
  bool pump(int timeout_ms);

  const TempDir& directory_;
  Options options_;
  Screen screen_;
  int master_ = -1;
  std::string slave_name_;
  pid_t pid_ = -1;         // the program
  pid_t reaped_pid_ = -1;  // the child whose end is the program's: the program or its shell
  bool output_ended_ = false;
  std::optional<Outcome> outcome_;
  termios before_{};
};

// The differences between two terminal settings in the flags and control
// characters that matter to the dialogue; empty when there are none.
std::string settings_difference(const termios& before, const termios& after);

// The program run with no controlling terminal: standard input from a pipe
// fed with `input` and then closed, standard output and standard error
// captured.
using testing::DetachedRun;
DetachedRun run_detached(const TempDir& directory, const std::string& program,
                         const std::vector<std::string>& arguments, std::string_view input);

// Opens a FIFO for writing once the program has opened it for reading; -1
// when the deadline passes.
int open_fifo_writer(const std::filesystem::path& path, std::chrono::milliseconds deadline = WAIT);
// Writes all of `bytes` to a descriptor.
bool write_all(int fd, const std::vector<std::uint8_t>& bytes);

// Characters (not bytes) in a UTF-8 string.
int utf8_length(std::string_view text);

}  // namespace upgrade::e2e
