// The upper-case rule that file names and field names follow: the dBase II
// rule, not a locale's.
#pragma once

#include <string>

namespace upgrade::text {

// Lowers every byte from 0x60 to 0x7E by 0x20 (a-z become A-Z, and ` { | } ~
// become @ [ \ ] ^); every other byte stays.
constexpr unsigned char upper_case_byte(unsigned char byte) {
  return byte >= 0x60 && byte <= 0x7E ? static_cast<unsigned char>(byte - 0x20) : byte;
}

inline void upper_case(std::string& name) {
  for (char& c : name) c = static_cast<char>(upper_case_byte(static_cast<unsigned char>(c)));
}

}  // namespace upgrade::text
