// The conversion of a dBase II file into a dBase III file: the dBase II
// header read into a plain value, then the dBase III header and the records
// written, as steps over the streams and the state they pass on. The files
// belong to the caller, who opens them before and closes them after.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "engine/block_streams.h"
#include "engine/dbase2_header.h"
#include "engine/record_plan.h"
#include "host/file_system.h"

namespace upgrade::engine {

// The records are copied through a buffer of their own, larger than the
// blocks (the fewer the calls, the faster a large table); the header keeps
// the writer's first block.
inline constexpr std::size_t COPY_BUFFER_SIZE = 262144;
// The dBase III header's language driver mark, which tells readers the code
// page of the text: dBase II on the PC wrote code page 437.
inline constexpr std::size_t LANGUAGE_DRIVER_AT = 29;
inline constexpr std::uint8_t LANGUAGE_DRIVER_CP437 = 0x01;

// What the steps share: the header read and the records planned, which each
// later step writes from.
struct ConversionState {
  Dbase2Header input;  // read by start_input
  RecordPlan records;  // the output's records: set by start_input
};

// What copy_records counted as the records passed.
struct CopiedRecords {
  std::size_t flags_mended = 0;  // flag bytes written as ' '
  std::size_t deleted = 0;       // records marked deleted ('*')
};

class Conversion {
 public:
  explicit Conversion(host::FileSystem& file_system);

  // Reads the first block of `input` and tells whether it holds a whole
  // dBase II header (parse_dbase2_header); a whole header is read into
  // state().input, and the records are planned (plan_records): a regular
  // file is looked at where the plan needs it, by reads at offsets (one
  // byte for a consistent table). Runs before the output is created, so
  // that a refused input leaves no output behind.
  InputCheck start_input(host::FileHandle input);
  // The output, created once the input passed: the steps below write it.
  void start_output(host::FileHandle output);

  // Writes the fixed part of the dBase III header, with the planned record
  // count and length and without its size, marked as code page 437.
  void convert_header();
  // Writes the field descriptors and completes the header with its
  // terminator and size, which it returns.
  std::uint16_t convert_fields();
  // Copies the planned records (count × length bytes from offset 521, or
  // fewer where a stream ends first), each flag byte that is neither ' ' nor
  // '*' written as ' ' where the plan says so; then one end mark. The
  // writer's first block is filled and written, then the rest goes through
  // the copy buffer in writes of COPY_BUFFER_SIZE bytes and one shorter
  // last write. Both files stay open. Returns how many flag bytes were
  // written as ' ' and how many records are marked deleted.
  CopiedRecords copy_records();

  const ConversionState& state() const { return state_; }
  // Whether start_input read the whole input with its first block (a small
  // file, or a stream that ended there): copy_records then reads nothing.
  bool input_read_whole() const { return reader_.ended(); }

 private:
  host::FileSystem& file_system_;
  host::FileHandle input_ = -1;
  BlockReader reader_;
  BlockWriter writer_;
  ConversionState state_;
  std::unique_ptr<std::uint8_t[]> buffer_;  // COPY_BUFFER_SIZE bytes
};

}  // namespace upgrade::engine
