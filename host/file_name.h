// A file name as the program holds it, with where its bytes come from, and
// the upper-case rule that names (and field names) follow.
#pragma once

#include <string>

namespace upgrade::host {

enum class NameKind {
  HOST,    // the host's own bytes (the command line): any byte but NUL
  TYPED,   // code page 437 text typed at the prompt
  FOUND,   // a host path as FileSystem::found_name gave it: taken as it stands, not looked up again
  BESIDE,  // host bytes naming a file in the folder of a found path: its last component (after the
           // last '/') is one name, '\' in it separating nothing
};

struct FileName {
  NameKind kind = NameKind::HOST;
  std::string bytes;  // as written; the lookup applies the upper-case rule itself

  bool operator==(const FileName&) const = default;
};

// Lowers every byte from 0x60 to 0x7E by 0x20 (a-z become A-Z, and ` { | } ~
// become @ [ \ ] ^); every other byte stays.
constexpr unsigned char upper_case_byte(unsigned char byte) {
  return byte >= 0x60 && byte <= 0x7E ? static_cast<unsigned char>(byte - 0x20) : byte;
}

inline void upper_case(std::string& name) {
  for (char& c : name) c = static_cast<char>(upper_case_byte(static_cast<unsigned char>(c)));
}

}  // namespace upgrade::host
