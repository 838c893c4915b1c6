#include "engine/upper_case.h"

namespace upgrade::engine {

void upper_case(std::string& name) {
  for (char& c : name) c = static_cast<char>(upper_case_byte(static_cast<unsigned char>(c)));
}

}  // namespace upgrade::engine
