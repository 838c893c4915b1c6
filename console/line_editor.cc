#include "console/line_editor.h"

#include <algorithm>

namespace upgrade::console {

std::string LineEditor::read_line(Echo& echo) {
  length_ = 0;
  for (;;) {
    const Key key = echo.next_key();
    if (key.kind == Key::END) return finish_line(echo);  // no more input: as with Enter
    if (key.kind == Key::CHARACTER) {
      if (length_ < LINE_LIMIT) {
        line_buffer_[length_++] = key.code;
        held_ = std::max(held_, length_);
        echo.put(key.code);
      }
      continue;
    }
    if (key.kind != Key::CONTROL) continue;
    switch (key.code) {
      case BACKSPACE:
      case CTRL_S:
        if (length_ > 0) echo_erase(echo);
        break;
      case ESC:
      case CTRL_A:
        while (length_ > 0) echo_erase(echo);
        break;
      case CTRL_D:
        if (length_ < held_) echo_take_over(echo);
        break;
      case CTRL_F:
        while (length_ < held_) echo_take_over(echo);
        break;
      case ENTER:
        return finish_line(echo);
      default:
        break;
    }
  }
}

void LineEditor::echo_erase(Echo& echo) {
  --length_;
  echo.erase();
}

void LineEditor::echo_take_over(Echo& echo) {
  echo.put(line_buffer_[length_]);
  ++length_;
}

std::string LineEditor::finish_line(Echo& echo) {
  held_ = length_;
  echo.end_line();
  return std::string(line_buffer_.begin(), line_buffer_.begin() + static_cast<std::ptrdiff_t>(length_));
}

}  // namespace upgrade::console
