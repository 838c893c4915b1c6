#include "engine/conversion.h"

namespace upgrade::engine {

bool Conversion::start_input() {
  reader.start();
  const std::uint16_t held = reader.valid_count();
  if (held < DBASE2_HEADER_SIZE) return false;
  const std::uint8_t* bytes = reader.data();
  for (std::size_t k = 0; k <= MAX_FIELDS; ++k) {
    const std::size_t place = 8 + 16 * k;
    if (place >= held) return false;
    if (bytes[place] == FIELD_TERMINATOR) return true;
  }
  return false;
}

}  // namespace upgrade::engine
