// A file name as the program holds it, with where its bytes come from (the
// upper-case rule that names follow is text/upper_case.h).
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

}  // namespace upgrade::host
