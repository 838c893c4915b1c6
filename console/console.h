// The text console: output at the cursor with one kind of emphasis, line
// input with a small editor, and the break test. Output is collected and
// handed to the terminal in one write per screen update.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "console/line_editor.h"
#include "console/output_buffer.h"
#include "console/plain_writer.h"
#include "console/screen_writer.h"
#include "host/terminal.h"

namespace upgrade::console {

// Thrown by the console after the break key (or Ctrl-C): the run ends.
struct BreakKey {};

class Console {
 public:
  static constexpr std::size_t LINE_LIMIT = LineEditor::LINE_LIMIT;  // characters in a typed line
  // Terminal bytes collected before they are handed over in one write.
  static constexpr std::size_t BUFFER_SIZE = OutputBuffer::SIZE;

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
  class LineEcho;

  void output(std::string_view text);  // the text at the cursor, then the break test
  // One byte through the output rules of the terminal or of the plain stream.
  void put(std::uint8_t byte, std::string& out);
  // Takes the notices of a resize and of a stop and continue: the width is
  // read again, the rendition set again; while a line is edited it is drawn
  // again, so that the screen shows what the line buffer holds.
  void follow_terminal(bool editing);

  host::Terminal& terminal_;
  const bool interactive_;
  OutputBuffer buffer_;
  PlainWriter plain_;    // the output when it is not interactive
  ScreenWriter screen_;  // the output when it is; the width is read for both
  LineEditor editor_;
  std::string scratch_;  // the terminal bytes of one output call
};

}  // namespace upgrade::console
