// Keys of the line editor, decoded from the bytes a terminal sends.
#pragma once

#include <cstdint>

#include "host/terminal.h"

namespace upgrade::console {

// Control keys, by the codes the editor knows them under.
enum KeyCode : std::uint8_t {
  CTRL_A = 0x01,
  CTRL_D = 0x04,
  CTRL_F = 0x06,
  BACKSPACE = 0x08,
  LINE_FEED = 0x0A,
  ENTER = 0x0D,
  CTRL_S = 0x13,
  ESC = 0x1B,
  DELETE = 0x7F,  // what most terminals send for the Backspace key
};

struct Key {
  enum Kind : std::uint8_t {
    CHARACTER,    // `code` is a code page 437 byte, 0x20 or above
    CONTROL,      // `code` is one of the KeyCode values
    IGNORED,      // a key with no effect: other controls, cursor and function keys
    INTERRUPTED,  // a signal came while waiting; the break test follows
    END,          // the input has ended
  };
  Kind kind;
  std::uint8_t code = 0;
};

// Reads one key. A lone Esc is told from the start of an escape sequence by
// waiting `ESCAPE_WAIT_MS` for the next byte; sequences are consumed whole.
// UTF-8 characters become their code page 437 byte, or IGNORED without one.
class KeyDecoder {
 public:
  static constexpr int ESCAPE_WAIT_MS = 50;

  explicit KeyDecoder(host::Terminal& terminal) : terminal_(terminal) {}
  Key next();

 private:
  int next_byte(int timeout_ms);
  Key decode(int byte);
  Key escape();
  Key utf8(std::uint8_t lead);

  host::Terminal& terminal_;
  int pending_ = host::Terminal::TIMED_OUT;  // a byte read ahead and not yet used
};

}  // namespace upgrade::console
