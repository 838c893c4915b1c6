// The text console: output at the cursor with one kind of emphasis, line
// input with a small editor, and the break test. Output is collected and
// handed to the terminal in one write per screen update.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "console/keys.h"
#include "host/terminal.h"

namespace upgrade::console {

// Thrown by the console after the break key (or Ctrl-C): the run ends.
struct BreakKey {};

class Console {
 public:
  static constexpr std::size_t LINE_LIMIT = 126;  // characters in a typed line
  // Terminal bytes collected before they are handed over in one write.
  static constexpr std::size_t BUFFER_SIZE = 4096;

  // Starts from the terminal's normal rendition, at the cursor as it stands.
  explicit Console(host::Terminal& terminal);
  // Leaves the terminal in its normal rendition, with all output written.
  ~Console();
  Console(const Console&) = delete;
  Console& operator=(const Console&) = delete;

  void write_text(std::string_view text);
  // Text in the host's bytes (a name from the command line): valid UTF-8
  // characters as themselves, wide ones over two columns, every other byte as
  // its code page 437 glyph; BEL, BS, LF and CR act as in write_text.
  void write_host_text(std::string_view text);
  void write_char(std::uint8_t byte);
  void write_number(std::uint16_t value);
  void end_line();  // CR, then LF
  void bright_on();
  void bright_off();

  // Reads a line with echo until Enter: 0 to 126 bytes of code page 437, each
  // 0x20 or above, without the line end.
  std::string read_line();

  // Every operation above ends with this test: after a break, the console
  // writes "^C" and a line end and throws BreakKey, which ends the run (the
  // driver gives it its exit status, 255).
  void check_break();

  // Hands the collected output to the terminal in one write. The console
  // does so itself before it waits for a key, when its buffer is full and
  // after a break; callers do so before work that may take long or wait
  // (opening a file, the record copy) and before the run ends.
  void flush();

  // Whether the output goes to a terminal that the user watches (else to a
  // file or a pipe, as plain text lines).
  bool is_interactive() const { return interactive_; }

 private:
  // One byte through the output rules, appended to `out` as terminal bytes.
  void put(std::uint8_t byte, std::string& out);
  // A CR or LF has started a row: the text before a typed line begins anew.
  void start_row();
  // One character drawn over `columns` cells (0 to 2), with the wrap of put.
  void put_shown(char32_t shown, int columns, std::string& out);
  void emit(std::string_view bytes);   // into the buffer, which is written when full
  void output(std::string_view text);  // put each byte, emit, then the break test
  void output_plain(std::string_view text);  // output's bytes on a plain stream, into the buffer
  // Takes the notices of a resize and of a stop and continue: the width is
  // read again, the rendition set again; while a line is edited it is drawn
  // again, so that the screen shows what the line buffer holds.
  void follow_terminal(bool editing);
  // Draws the text before the typed line (the prompt) and the typed line
  // again, from the first row they took (`from_first_row`) or from the
  // cursor's row (after a stop, when others may have written meanwhile).
  void redraw_line(bool from_first_row, bool rendition_normal);

  void echo_erase();
  void echo_take_over();
  std::string finish_line();  // echoes the line end and returns the line

  host::Terminal& terminal_;
  const bool interactive_;
  bool bright_ = false;
  int column_ = 0;  // the cursor's column, counted from 0
  int row_ = 0;     // rows the cursor stands below the first row of row_text_
  int width_;
  std::array<char, BUFFER_SIZE> buffer_;  // terminal bytes, the first buffered_ not yet written
  std::size_t buffered_ = 0;
  std::string scratch_;  // the terminal bytes of one output call
  // What the output operations wrote since the last CR or LF, to draw it
  // again in front of the typed line: its bytes, where it began and in which
  // rendition.
  std::string row_text_;
  int row_start_column_ = 0;
  bool row_bright_ = false;
  // The typed line, kept over the whole run: Ctrl-D and Ctrl-F take over
  // what the previous line left in it.
  std::array<std::uint8_t, LINE_LIMIT + 2> line_buffer_{};
  std::size_t held_ = 0;  // bytes of line_buffer_ that Ctrl-D and Ctrl-F can take over
  std::size_t length_ = 0;
};

}  // namespace upgrade::console
