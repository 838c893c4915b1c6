// The conversion of a dBase II file into a dBase III file: the dBase II
// header read into a plain value, then the dBase III header and the records
// written, as steps over the streams and the state they pass on. The files
// belong to the caller, who opens them before and closes them after.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/block_streams.h"
#include "engine/dbase2_header.h"
#include "host/file_system.h"

namespace upgrade::engine {

inline constexpr std::uint8_t END_OF_DATA = 0x1A;
// The dBase III header's language driver mark, which tells readers the code
// page of the text: dBase II on the PC wrote code page 437.
inline constexpr std::size_t LANGUAGE_DRIVER_AT = 29;
inline constexpr std::uint8_t LANGUAGE_DRIVER_CP437 = 0x01;

struct ConversionState {
  Dbase2Header input;             // read by start_input
  std::uint16_t header_size = 0;  // of the dBase III header: set by convert_fields
};

class Conversion {
 public:
  explicit Conversion(host::FileSystem& file_system) : reader_(file_system), writer_(file_system) {}

  // Reads the first block of `input` and tells whether it holds a whole
  // dBase II header (parse_dbase2_header); a whole header is read into
  // state().input. Runs before the output is created, so that a refused
  // input leaves no output behind.
  InputCheck start_input(host::FileHandle input);
  // The output, created once the input passed: the steps below write it.
  void start_output(host::FileHandle output);

  // Writes the fixed part of the dBase III header, without its size, marked
  // as code page 437.
  void convert_header();
  // Writes the field descriptors and completes the header with its
  // terminator and size (and, for an empty table, a record length that fits
  // its fields).
  void convert_fields();
  // Copies the declared records (record count × record length bytes from
  // offset 521, or fewer where the input ends first), writes one end mark
  // and the rest of the output. Both files stay open.
  void copy_records();

  const ConversionState& state() const { return state_; }

 private:
  BlockReader reader_;
  BlockWriter writer_;
  ConversionState state_;
};

}  // namespace upgrade::engine
