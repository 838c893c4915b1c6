// The block reader one byte at a time, for the tests and the benchmark that
// compare the program's runs with a byte loop: built on the reader's runs.
#pragma once

#include <cstdint>

#include "engine/block_streams.h"

namespace upgrade::testing {

class ByteReader : public engine::BlockReader {
 public:
  using BlockReader::BlockReader;

  // The next byte; past the input's end 0, and the block is left alone.
  std::uint8_t read_byte() {
    if (bytes_left() == 0) return 0;
    const std::uint8_t byte = *next_bytes();
    consume(1);
    return byte;
  }
  // Whether every byte of the input has been delivered: it rises with the
  // input's last byte, since the reader reads on at once after a full block.
  bool at_end() const { return bytes_left() == 0; }
};

}  // namespace upgrade::testing
