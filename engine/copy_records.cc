#include "engine/conversion.h"

namespace upgrade::engine {

void Conversion::copy_records() {
  // Each step is a flag byte and record_length data bytes. The end flag is
  // asked before the first flag byte too, so that an input without records
  // adds nothing to the output.
  while (!reader.at_end()) {
    const std::uint8_t flag = reader.read_byte();
    if (flag == END_OF_DATA) break;
    writer.write_byte(flag);
    for (std::uint32_t i = 0; i < state.record_length && !reader.at_end(); ++i) {
      writer.write_byte(reader.read_byte());
    }
  }
  writer.finish();
  writer.close();
  reader.close();
}

}  // namespace upgrade::engine
