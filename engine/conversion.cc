#include "engine/conversion.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <optional>
#include <span>
#include <utility>

#include "host/file_name.h"

namespace upgrade::engine {
namespace {

// Bytes 12-15 of a dBase III descriptor are the field's data address, which
// dBase III sets in memory and keeps in the file: the low word as dBase III
// works it out (below), the high word 0x3DAF as dBase III writes it. Nothing
// on disk depends on them, and readers pass over them.
constexpr std::uint8_t ADDRESS_HIGH_WORD_LOW = 0xAF;
constexpr std::uint8_t ADDRESS_HIGH_WORD_HIGH = 0x3D;
// Byte 20, the work area's number, 1 as dBase III writes it; readers pass
// over it too.
constexpr std::uint8_t WORK_AREA = 0x01;
// Where the dBase III header keeps its record count and its size.
constexpr std::size_t COUNT_AT = 4;
constexpr std::size_t HEADER_SIZE_AT = 8;

std::uint8_t low(std::uint32_t word) { return static_cast<std::uint8_t>(word & 0xFF); }
std::uint8_t high(std::uint32_t word) { return static_cast<std::uint8_t>(word >> 8 & 0xFF); }

// The record area of a regular input: what the input's first block holds
// of it, the rest read at offsets into the copy buffer. A consistent table
// needs one byte, which a small file's first block holds; the plan's search
// through further records reads windows that double up to the buffer's size,
// so that a search costs few calls and a single look costs one small read.
class FileRecordArea : public RecordArea {
 public:
  FileRecordArea(host::FileSystem& file_system, host::FileHandle file, std::uint64_t file_size,
                 std::span<const std::uint8_t> first_block, std::uint8_t* buffer)
      : file_system_(file_system),
        file_(file),
        size_(file_size > DBASE2_HEADER_SIZE ? file_size - DBASE2_HEADER_SIZE : 0),
        in_block_(first_block.size() > DBASE2_HEADER_SIZE ? first_block.subspan(DBASE2_HEADER_SIZE)
                                                          : std::span<const std::uint8_t>()),
        buffer_(buffer) {}

  std::uint64_t size() const override { return size_; }

  std::uint8_t byte_at(std::uint64_t offset) override {
    if (offset < in_block_.size() && offset < size_) return in_block_[offset];
    if (offset < start_ || offset - start_ >= held_) {
      const std::size_t count = static_cast<std::size_t>(std::min<std::uint64_t>(window_, size_ - offset));
      const host::IoResult result = file_system_.read_at(file_, DBASE2_HEADER_SIZE + offset, buffer_, count);
      if (result.error != 0) throw RunTimeError{result.error, ErrorSite::READ_INPUT};
      start_ = offset;
      held_ = result.count;
      window_ = std::min(2 * window_, COPY_BUFFER_SIZE);
      // A file cut short since its size was taken: no flag, no end mark.
      if (held_ == 0) return 0x00;
    }
    return buffer_[offset - start_];
  }

 private:
  host::FileSystem& file_system_;
  host::FileHandle file_;
  std::uint64_t size_;
  std::span<const std::uint8_t> in_block_;  // the record area's bytes in the first block
  std::uint8_t* buffer_;
  std::uint64_t start_ = 0;
  std::size_t held_ = 0;
  std::size_t window_ = 1;
};

// Writes each flag byte that is neither ' ' nor '*' as ' ', as dBase II
// reads it, where the plan says so, and counts the records marked deleted,
// over the record bytes as they pass in runs.
class FlagMender {
 public:
  FlagMender(std::size_t length, bool on) : length_(length), on_(on) {}

  // Mends and counts the flag bytes among the next `count` record bytes at
  // `bytes`.
  void mend(std::uint8_t* bytes, std::size_t count) {
    if (length_ == 0) return;
    std::size_t at = to_flag_;
    for (; at < count; at += length_) {
      if (bytes[at] == DELETED_FLAG) {
        ++deleted_;
      } else if (on_ && bytes[at] != LIVE_FLAG) {
        bytes[at] = LIVE_FLAG;
        ++mended_;
      }
    }
    to_flag_ = at - count;
  }
  CopiedRecords counted() const { return {mended_, deleted_}; }

 private:
  std::size_t length_;  // 0: no records
  bool on_;             // whether flags are mended
  std::size_t to_flag_ = 0;
  std::size_t mended_ = 0;
  std::size_t deleted_ = 0;
};

}  // namespace

// The copy buffer is not cleared: only bytes read into it are used, and a
// small table never touches its pages.
Conversion::Conversion(host::FileSystem& file_system)
    : file_system_(file_system),
      reader_(file_system),
      writer_(file_system),
      buffer_(std::make_unique_for_overwrite<std::uint8_t[]>(COPY_BUFFER_SIZE)) {}

InputCheck Conversion::start_input(host::FileHandle input) {
  input_ = input;
  reader_.attach(input);
  reader_.start();
  ParsedHeader parsed = parse_dbase2_header(std::span(reader_.data(), reader_.valid_count()));
  if (parsed.check != InputCheck::DBASE2) return parsed.check;
  state_ = {std::move(parsed.header), {}, {}};
  state_.names = dbase3_field_names(state_.input.fields);
  if (const std::optional<std::uint64_t> size = file_system_.size(input)) {
    FileRecordArea area(file_system_, input, *size, std::span(reader_.data(), reader_.valid_count()),
                        buffer_.get());
    state_.records = plan_records(state_.input, &area);
  } else {
    state_.records = plan_records(state_.input, nullptr);
  }
  return parsed.check;
}

void Conversion::start_output(host::FileHandle output) {
  writer_file_ = output;
  writer_.attach(output);
  writer_.start();
}

void Conversion::convert_header() {
  const Dbase2Header& input = state_.input;
  const RecordPlan& records = state_.records;
  for (std::uint8_t byte : {std::uint8_t{0x03}, input.year, input.month, input.day, low(records.count),
                            high(records.count), std::uint8_t{0}, std::uint8_t{0}}) {
    writer_.write_byte(byte);
  }
  writer_.skip(2);  // the header size, known once the fields are counted
  writer_.write_byte(low(records.length));
  writer_.write_byte(high(records.length));
  for (std::size_t i = 12; i < 32; ++i) {
    writer_.write_byte(i == LANGUAGE_DRIVER_AT ? LANGUAGE_DRIVER_CP437 : 0x00);
  }
}

std::uint16_t Conversion::convert_fields() {
  const Dbase2Header& input = state_.input;
  std::uint32_t field_address = 11;  // behind the flag byte, as dBase III counts
  std::uint8_t previous_length = 0;
  for (std::size_t f = 0; f < input.fields.size(); ++f) {
    const Dbase2Field& field = input.fields[f];
    field_address += previous_length;
    previous_length = field.length;

    // The descriptor's 32 bytes, zero where nothing is said.
    std::array<std::uint8_t, 32> descriptor{};
    const std::string& name = state_.names[f].name;
    std::copy(name.begin(), name.end(), descriptor.begin());
    descriptor[11] = field.type;
    descriptor[12] = low(field_address);
    descriptor[13] = high(field_address);
    descriptor[14] = ADDRESS_HIGH_WORD_LOW;
    descriptor[15] = ADDRESS_HIGH_WORD_HIGH;
    descriptor[16] = field.length;
    descriptor[17] = field.decimals;
    descriptor[20] = WORK_AREA;
    writer_.write_bytes(descriptor.data(), descriptor.size());
  }

  writer_.write_byte(FIELD_TERMINATOR);
  // The whole header is still in the writer's first block (MAX_FIELDS).
  const std::size_t kept = writer_.position();
  writer_.set_position(HEADER_SIZE_AT);
  const auto header_size = static_cast<std::uint16_t>(dbase3_header_size(input.fields.size()));
  writer_.write_byte(low(header_size));
  writer_.write_byte(high(header_size));
  writer_.set_position(kept);
  return header_size;
}

CopiedRecords Conversion::copy_records() {
  // The records are count × length bytes from offset 521: real files count
  // the flag byte in the record length, and their end mark follows the last
  // record there. What lies behind (the end mark and the rest of the last
  // disk sector, often old deleted data) stays behind, and one end mark
  // closes the output's records. A 0x1A among the records is data, but as a
  // flag byte. The reader still holds the first block, which holds offset
  // 521.
  const RecordPlan& plan = state_.records;
  FlagMender mender(plan.length, plan.mend_flags);
  reader_.jump_to(DBASE2_HEADER_SIZE);
  const std::size_t planned = std::size_t{plan.count} * plan.length;
  std::size_t left = planned;
  copied_ = {plan.count, true};
  const std::size_t records_at = writer_.position();

  if (left < writer_.space_left()) {
    // The header, the records and the end mark fit the writer's first block:
    // runs between the reader's blocks, one write.
    const std::size_t moved = copy_bytes(
        reader_, writer_, left, [&](std::uint8_t* run, std::size_t count) { mender.mend(run, count); });
    if (moved < left) {
      // A stream or a shrinking file ended early, and nothing has been
      // written yet: its count and end mark are put right there.
      const std::size_t partial = moved % plan.length;
      copied_.count = static_cast<std::uint16_t>(moved / plan.length);
      writer_.set_position(COUNT_AT);
      writer_.write_byte(low(copied_.count));
      writer_.write_byte(high(copied_.count));
      writer_.set_position(records_at + moved - partial);
    }
    writer_.write_byte(END_OF_DATA);
    writer_.finish();
    return mender.counted();
  }
  // Anything longer goes through the copy buffer in pieces at multiples of
  // its size in the output, the first holding the header: writes there keep
  // the page cache's large folios whole, where a start behind one block
  // splits them. The records come from the reader's block first, then
  // straight from the file.
  std::uint8_t* const buffer = buffer_.get();
  std::size_t held = writer_.position();
  std::size_t header_held = held;  // the header's bytes in the buffer: only in the first piece
  std::memcpy(buffer, writer_.free_space() - held, held);
  writer_.start();
  for (;;) {
    const std::size_t wanted = std::min(COPY_BUFFER_SIZE - held, left);
    std::size_t got = std::min(reader_.bytes_left(), wanted);
    std::memcpy(buffer + held, reader_.next_bytes(), got);
    reader_.take(got);
    if (got < wanted && !reader_.ended()) got += reader_.read_past(buffer + held + got, wanted - got);
    mender.mend(buffer + held, got);
    left -= got;
    held += got;
    if (held < COPY_BUFFER_SIZE) {
      // The last, shorter write, with the end mark; where the input ended
      // early, a last partial record is left out.
      const std::size_t copied = planned - left;
      const std::size_t partial = left > 0 ? copied % plan.length : 0;
      const std::size_t records_held = held - header_held;
      const bool partial_written = partial > records_held;
      const std::size_t kept = partial_written ? held : held - partial;
      if (left > 0 && header_held > 0) {
        // The header has not gone out yet: its count is put right in place.
        copied_.count = static_cast<std::uint16_t>(copied / plan.length);
        buffer[COUNT_AT] = low(copied_.count);
        buffer[COUNT_AT + 1] = high(copied_.count);
      }
      buffer[kept] = END_OF_DATA;
      writer_.write_all(buffer, kept + 1, ErrorSite::FINISH_OUTPUT);
      if (left > 0 && header_held == 0) end_early(records_at, copied, partial_written);
      return mender.counted();
    }
    writer_.write_all(buffer, COPY_BUFFER_SIZE, ErrorSite::WRITE_OUTPUT);
    held = 0;
    header_held = 0;
    if (left == 0 || (reader_.bytes_left() == 0 && reader_.ended())) break;
  }
  writer_.write_byte(END_OF_DATA);
  writer_.finish();
  if (left > 0) end_early(records_at, planned - left, (planned - left) % plan.length != 0);
  return mender.counted();
}

void Conversion::end_early(std::size_t records_at, std::size_t copied, bool partial_written) {
  const std::size_t length = state_.records.length;
  copied_.count = static_cast<std::uint16_t>(copied / length);
  const std::uint8_t count[] = {low(copied_.count), high(copied_.count)};
  const std::uint64_t end = records_at + std::uint64_t{copied_.count} * length;
  // The header went out with the first block: its count is written again,
  // and a partial record already written gives way to the end mark.
  host::IoResult result = file_system_.write_at(writer_file_, COUNT_AT, count, sizeof count);
  if (result.error == 0 && partial_written) {
    const std::uint8_t mark = END_OF_DATA;
    result = file_system_.write_at(writer_file_, end, &mark, 1);
    if (result.error == 0) result.error = file_system_.set_size(writer_file_, end + 1);
  }
  if (result.error == ESPIPE || result.error == EINVAL) {
    copied_.header_rewritten = false;  // a pipe or a device keeps what it took
  } else if (result.error != 0) {
    throw RunTimeError{result.error, ErrorSite::WRITE_OUTPUT};
  }
}

}  // namespace upgrade::engine
