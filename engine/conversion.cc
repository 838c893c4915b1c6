#include "engine/conversion.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <optional>
#include <span>
#include <utility>

#include "host/file_name.h"
#include "text/upper_case.h"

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
// Where the dBase III header keeps its size.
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
  state_ = {std::move(parsed.header), {}};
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
  for (const Dbase2Field& field : input.fields) {
    field_address += previous_length;
    previous_length = field.length;

    // The descriptor's 32 bytes, zero where nothing is said.
    std::array<std::uint8_t, 32> descriptor{};
    for (std::size_t i = 0; i < FIELD_NAME_SIZE; ++i) descriptor[i] = text::upper_case_byte(field.name[i]);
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
  std::size_t left = std::size_t{plan.count} * plan.length;

  // The writer's first block, behind the header, in runs between the blocks.
  const std::size_t first = std::min(left, writer_.space_left());
  const std::size_t moved = copy_bytes(
      reader_, writer_, first, [&](std::uint8_t* run, std::size_t count) { mender.mend(run, count); });
  left -= moved;
  // The rest, once the first block is written, through the copy buffer:
  // the reader's block first, then straight from the file.
  bool in_buffer = moved == first && left > 0;
  while (in_buffer) {
    std::uint8_t* const buffer = buffer_.get();
    const std::size_t wanted = std::min(COPY_BUFFER_SIZE, left);
    std::size_t got = std::min(reader_.bytes_left(), wanted);
    std::memcpy(buffer, reader_.next_bytes(), got);
    reader_.take(got);
    if (got < wanted && !reader_.ended()) got += reader_.read_past(buffer + got, wanted - got);
    mender.mend(buffer, got);
    left -= got;
    if (got < COPY_BUFFER_SIZE) {
      // The last, shorter write, with the end mark.
      buffer[got] = END_OF_DATA;
      writer_.write_all(buffer, got + 1, ErrorSite::FINISH_OUTPUT);
      return mender.counted();
    }
    writer_.write_all(buffer, got, ErrorSite::WRITE_OUTPUT);
    in_buffer = left > 0 && (reader_.bytes_left() > 0 || !reader_.ended());
  }
  writer_.write_byte(END_OF_DATA);
  writer_.finish();
  return mender.counted();
}

}  // namespace upgrade::engine
