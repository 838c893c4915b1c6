// The conversion of a dBase II file into a dBase III file: the dBase II
// header read into a plain value, then the dBase III header and the records
// written, as steps over the streams and the state they pass on. The files
// belong to the caller, who opens them before and closes them after.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>

#include "engine/block_streams.h"
#include "engine/dbase2_header.h"
#include "engine/field_names.h"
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
  Dbase2Header input;            // read by start_input
  RecordPlan records;            // the output's records: set by start_input
  std::vector<FieldName> names;  // the output's field names: set by start_input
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
  // Writes the field descriptors, each under its name of state().names,
  // and completes the header with its
  // terminator and size, which it returns.
  std::uint16_t convert_fields();
  // Copies the planned records (count × length bytes from offset 521), each
  // flag byte that is neither ' ' nor '*' written as ' ' where the plan says
  // so; then one end mark. Where the input ends first (a stream, or a file
  // that shrinks meanwhile), the whole records that came are the output's,
  // its header's count is put right (copied()), and a partial last record
  // is left out. The
  // writer's first block is filled and written, then the rest goes through
  // the copy buffer in writes of COPY_BUFFER_SIZE bytes and one shorter
  // last write. Both files stay open. Returns how many flag bytes were
  // written as ' ' and how many records are marked deleted.
  CopiedRecords copy_records();

  // For an export in place of the dBase III file (none of the three steps
  // above): reads the planned records in order through the copy buffer and
  // hands each whole record not marked deleted to `take`, its flag byte
  // first (a flag byte other than '*' counts as live, as dBase II reads
  // it). A last record that the input holds only in part is left out.
  // Returns how many records were marked deleted.
  std::size_t read_live_records(const std::function<void(std::span<const std::uint8_t>)>& take);

  const ConversionState& state() const { return state_; }
  // After copy_records: the records the output holds, and whether its
  // header counts them (a pipe or a device cannot be written again once the
  // first block went out).
  struct Copied {
    std::uint16_t count = 0;
    bool header_rewritten = true;
  };
  const Copied& copied() const { return copied_; }
  // Whether start_input read the whole input with its first block (a small
  // file, or a stream that ended there): copy_records then reads nothing.
  bool input_read_whole() const { return reader_.ended(); }

 private:
  host::FileSystem& file_system_;
  host::FileHandle input_ = -1;
  BlockReader reader_;
  BlockWriter writer_;
  ConversionState state_;
  Copied copied_;
  host::FileHandle writer_file_ = -1;
  std::unique_ptr<std::uint8_t[]> buffer_;  // COPY_BUFFER_SIZE bytes

  // The input ended after `copied` record bytes, fewer than planned: the
  // header's count and the end mark put right in the file.
  void end_early(std::size_t records_at, std::size_t copied, bool partial_written);
};

}  // namespace upgrade::engine
