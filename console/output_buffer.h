// The console's terminal bytes, collected and handed to the terminal in one
// write per screen update.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

#include "host/terminal.h"

namespace upgrade::console {

class OutputBuffer {
 public:
  static constexpr std::size_t SIZE = 4096;

  explicit OutputBuffer(host::Terminal& terminal) : terminal_(terminal) {}
  OutputBuffer(const OutputBuffer&) = delete;
  OutputBuffer& operator=(const OutputBuffer&) = delete;

  // Appends the bytes, writing what is collected first when they do not
  // fit; bytes that would fill the buffer on their own are written at once.
  void append(std::string_view bytes);
  // Writes what is collected, in one write; nothing when there is nothing.
  void flush();

  // For bytes put in place (the plain writer's glyphs): the room left, where
  // it begins, and how far it was filled.
  std::size_t room() const { return SIZE - used_; }
  char* end() { return data_.data() + used_; }
  void filled_to(char* end) { used_ = static_cast<std::size_t>(end - data_.data()); }

 private:
  host::Terminal& terminal_;
  std::array<char, SIZE> data_;  // the first used_ bytes not yet written
  std::size_t used_ = 0;
};

}  // namespace upgrade::console
