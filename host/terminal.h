// The terminal that holds the dialogue. Abstract so that tests can feed keys
// and read what was written.
#pragma once

#include <memory>
#include <string_view>

namespace upgrade::host {

class Terminal {
 public:
  // Results of read_byte besides a byte value 0-255.
  static constexpr int TIMED_OUT = -1;
  static constexpr int END_OF_INPUT = -2;
  static constexpr int INTERRUPTED = -3;  // a signal arrived while waiting

  virtual ~Terminal() = default;

  // A real terminal takes escape sequences and line input in raw mode; a
  // plain one (standard error and standard input) gets text only.
  virtual bool is_interactive() const = 0;

  // Columns of the screen, asked of the terminal on each call.
  virtual int width() = 0;

  // Writes the bytes as they are, UTF-8 text and escape sequences.
  virtual void write(std::string_view bytes) = 0;

  // Key by key input without echo, for the length of one line input.
  virtual void begin_line_input() = 0;
  virtual void end_line_input() = 0;

  // The next input byte, waiting at most `timeout_ms` (forever if negative).
  virtual int read_byte(int timeout_ms) = 0;

  // Drops every key typed and not yet read.
  virtual void discard_input() = 0;
};

// The terminal of the process, per host. When standard output is no terminal
// (a file, a pipe), the dialogue goes there as plain text and a name is typed
// on the controlling terminal (POSIX, /dev/tty) or the console (Windows,
// CONIN$), which shows the prompt, or without one read from standard input.
// Otherwise the controlling terminal or the console when the process has
// one; without one the plain standard streams, standard error for the
// dialogue and standard input for the name. The terminal's settings as found
// come back on every way out.
std::unique_ptr<Terminal> open_terminal();

}  // namespace upgrade::host
