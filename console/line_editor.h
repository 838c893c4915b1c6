// The line editor: the typed line, kept over the whole run, and its keys.
// Backspace and Ctrl-S erase a character, Esc and Ctrl-A the line; Ctrl-D and
// Ctrl-F take over a character and the rest of what the previous line left;
// Enter, or the end of the input, ends the line.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "console/keys.h"

namespace upgrade::console {

class LineEditor {
 public:
  static constexpr std::size_t LINE_LIMIT = 126;  // characters in a typed line

  // What the editor reads its keys from and echoes on: the console.
  class Echo {
   public:
    // The next key, after the output so far has been handed over; the break
    // test before and after the wait.
    virtual Key next_key() = 0;
    virtual void put(std::uint8_t byte) = 0;  // a character at the cursor
    virtual void erase() = 0;                 // the character before the cursor
    virtual void end_line() = 0;              // the line end, then the break test

   protected:
    ~Echo() = default;
  };

  // Edits a line from empty until Enter: 0 to 126 bytes of code page 437,
  // each 0x20 or above, without the line end.
  std::string read_line(Echo& echo);

  // The line as typed so far, to draw it again.
  std::span<const std::uint8_t> typed() const { return {line_buffer_.data(), length_}; }

 private:
  void echo_erase(Echo& echo);
  void echo_take_over(Echo& echo);
  std::string finish_line(Echo& echo);  // echoes the line end and returns the line

  // Ctrl-D and Ctrl-F take over what the previous line left in it.
  std::array<std::uint8_t, LINE_LIMIT + 2> line_buffer_{};
  std::size_t held_ = 0;  // bytes of line_buffer_ that Ctrl-D and Ctrl-F can take over
  std::size_t length_ = 0;
};

}  // namespace upgrade::console
