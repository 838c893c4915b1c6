/*
 * Gathers bytes in a fixed array and hands them to the terminal in the order they were appended.
 */
#include "console/output_buffer.h"

#include <cstring>

namespace upgrade::console {

void OutputBuffer::append(std::string_view bytes) {
  if (bytes.empty()) return;
  if (used_ + bytes.size() > SIZE) flush();
  // So long a text has already forced out anything collected above.
  if (bytes.size() >= SIZE) {
    terminal_.write(bytes);
    return;
  }
  std::memcpy(data_.data() + used_, bytes.data(), bytes.size());
  used_ += bytes.size();
}

void OutputBuffer::flush() {
  if (used_ == 0) return;
  terminal_.write(std::string_view(data_.data(), used_));
  used_ = 0;
}

}  // namespace upgrade::console
