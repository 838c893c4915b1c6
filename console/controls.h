// The four bytes that the console's output acts on rather than shows as
// glyphs.
#pragma once

#include <cstdint>

namespace upgrade::console {

constexpr std::uint8_t BELL = 0x07;
constexpr std::uint8_t BACK = 0x08;
constexpr std::uint8_t LF = 0x0A;
constexpr std::uint8_t CR = 0x0D;

// Whether `byte` is one of them.
constexpr bool is_control(std::uint8_t byte) {
  return byte == BELL || byte == BACK || byte == LF || byte == CR;
}

}  // namespace upgrade::console
