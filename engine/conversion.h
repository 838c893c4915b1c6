// The conversion of a dBase II file into a dBase III file, as three steps
// over the streams and the values they pass on.
#pragma once

#include <cstdint>

#include "console/console.h"
#include "console/messages.h"
#include "engine/block_streams.h"

namespace upgrade::engine {

inline constexpr std::uint16_t DBASE2_HEADER_SIZE = 521;  // the records start here
inline constexpr std::uint8_t FIELD_TERMINATOR = 0x0D;
inline constexpr std::uint8_t END_OF_DATA = 0x1A;
// The most descriptors whose dBase III header still fits one block.
inline constexpr std::uint16_t MAX_FIELDS = 510;

struct ConversionState {
  std::uint16_t record_count = 0;
  std::uint16_t record_length = 0;
  std::uint16_t field_count = 0;
  std::uint16_t header_size = 0;
};

class Conversion {
 public:
  Conversion(host::FileSystem& file_system, console::Console& console)
      : reader(file_system), writer(file_system), console_(console) {}

  // Reads the input's first block and tells whether it holds a whole dBase II
  // header: 521 bytes, and a terminator in the place of one of the first 511
  // descriptors. Runs before the output is created, so that a refused input
  // leaves no output behind.
  bool start_input();

  // Starts the writer and converts the fixed header: the dBase III header
  // without its size, and the report of date, record count and length.
  void convert_header();
  // Converts the field descriptors, completes the header with its terminator
  // and size, shows the field table and moves the reader to the records.
  void convert_fields();
  // Copies the records up to the end mark or the input's end, writes the
  // rest of the output and closes both files.
  void copy_records();

  BlockReader reader;
  BlockWriter writer;
  ConversionState state;

 private:
  void show_field(const std::uint8_t* name, std::uint8_t type, std::uint8_t length);
  // A report line: the label, then the size and " Bytes" in bold.
  void show_size(console::MessageId label, std::uint16_t bytes);

  console::Console& console_;
};

}  // namespace upgrade::engine
