// The upper-case rule for file names and field names.
#pragma once

#include <string>

namespace upgrade::engine {

// Lowers every byte from 0x60 to 0x7E by 0x20 (a-z become A-Z, and ` { | } ~
// become @ [ \ ] ^); every other byte stays.
constexpr unsigned char upper_case_byte(unsigned char byte) {
  return byte >= 0x60 && byte <= 0x7E ? static_cast<unsigned char>(byte - 0x20) : byte;
}

void upper_case(std::string& name);

}  // namespace upgrade::engine
