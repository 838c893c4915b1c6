// The last, unfinished line of what a dialogue has written to a file or a
// pipe: the prompt, when a name is asked for, which the terminal then shows
// where the name is typed.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace upgrade::host {

class OpenLine {
 public:
  // Follows `bytes` as they are written.
  void follow(std::string_view bytes) {
    const std::size_t line_end = bytes.rfind('\n');
    if (line_end == std::string_view::npos) {
      if (text_.size() < LIMIT) text_.append(bytes.substr(0, LIMIT));
    } else {
      text_.assign(bytes.substr(line_end + 1).substr(0, LIMIT));
    }
  }
  const std::string& text() const { return text_; }

 private:
  static constexpr std::size_t LIMIT = 256;  // a prompt is far shorter
  std::string text_;
};

}  // namespace upgrade::host
