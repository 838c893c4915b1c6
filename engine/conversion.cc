#include "engine/conversion.h"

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
// Where the dBase III header keeps its size.
constexpr std::size_t HEADER_SIZE_AT = 8;

std::uint8_t low(std::uint32_t word) { return static_cast<std::uint8_t>(word & 0xFF); }
std::uint8_t high(std::uint32_t word) { return static_cast<std::uint8_t>(word >> 8 & 0xFF); }

}  // namespace

InputCheck Conversion::start_input(host::FileHandle input) {
  reader_.attach(input);
  reader_.start();
  ParsedHeader parsed = parse_dbase2_header(std::span(reader_.data(), reader_.valid_count()));
  if (parsed.check == InputCheck::DBASE2) state_ = {std::move(parsed.header), 0};
  return parsed.check;
}

void Conversion::start_output(host::FileHandle output) {
  writer_.attach(output);
  writer_.start();
}

void Conversion::convert_header() {
  const Dbase2Header& input = state_.input;
  for (std::uint8_t byte : {std::uint8_t{0x03}, input.year, input.month, input.day, low(input.record_count),
                            high(input.record_count), std::uint8_t{0}, std::uint8_t{0}}) {
    writer_.write_byte(byte);
  }
  writer_.skip(2);  // the header size, known once the fields are counted
  writer_.write_byte(low(input.record_length));
  writer_.write_byte(high(input.record_length));
  for (std::size_t i = 12; i < 32; ++i) {
    writer_.write_byte(i == LANGUAGE_DRIVER_AT ? LANGUAGE_DRIVER_CP437 : 0x00);
  }
}

void Conversion::convert_fields() {
  const Dbase2Header& input = state_.input;
  std::uint32_t field_address = 11;  // behind the flag byte, as dBase III counts
  std::uint8_t previous_length = 0;
  std::uint32_t width = 1;  // of a record: the flag byte and every field
  for (const Dbase2Field& field : input.fields) {
    field_address += previous_length;
    previous_length = field.length;
    width += field.length;

    for (std::uint8_t byte : field.name) writer_.write_byte(host::upper_case_byte(byte));
    writer_.write_byte(field.type);
    writer_.write_byte(low(field_address));
    writer_.write_byte(high(field_address));
    writer_.write_byte(ADDRESS_HIGH_WORD_LOW);
    writer_.write_byte(ADDRESS_HIGH_WORD_HIGH);
    writer_.write_byte(field.length);
    writer_.write_byte(field.decimals);
    writer_.write_byte(0x00);
    writer_.write_byte(0x00);
    writer_.write_byte(WORK_AREA);
    for (std::size_t i = 21; i < 32; ++i) writer_.write_byte(0x00);
  }

  writer_.write_byte(FIELD_TERMINATOR);
  // The whole header is still in the writer's first block (MAX_FIELDS).
  const std::size_t kept = writer_.position();
  writer_.set_position(HEADER_SIZE_AT);
  const std::size_t header_size = dbase3_header_size(input.fields.size());
  state_.header_size = static_cast<std::uint16_t>(header_size);
  writer_.write_byte(low(state_.header_size));
  writer_.write_byte(high(state_.header_size));
  // An empty table may carry any record length (real ones hold two spaces or
  // another table's length); readers refuse a length that does not fit the
  // fields, and with no records the length has nothing else to describe.
  if (input.record_count == 0 && width != input.record_length && width <= 0xFFFF) {
    writer_.write_byte(low(width));
    writer_.write_byte(high(width));
  }
  writer_.set_position(kept);
}

void Conversion::copy_records() {
  // The records are record_count × record_length bytes from offset 521: real
  // files count the flag byte in the record length, and their end mark
  // follows the last record there. What lies behind (the end mark and the
  // rest of the last disk sector, often old deleted data) stays behind, and
  // one end mark closes the output's records. A 0x1A among the records is
  // data. The reader still holds the first block, which holds offset 521.
  reader_.jump_to(DBASE2_HEADER_SIZE);
  copy_bytes(reader_, writer_, std::size_t{state_.input.record_count} * state_.input.record_length);
  writer_.write_byte(END_OF_DATA);
  writer_.finish();
}

}  // namespace upgrade::engine
