#include "engine/dbase2_header.h"

#include <algorithm>
#include <optional>
#include <utility>

namespace upgrade::engine {
namespace {

using Bytes = std::span<const std::uint8_t>;

constexpr std::size_t FIXED_SIZE = 8;  // version, record count, date, record length
constexpr std::size_t DESCRIPTOR_SIZE = 16;

// `count` bytes of `block` from `at`, where all of them are there.
std::optional<Bytes> bytes_at(Bytes block, std::size_t at, std::size_t count) {
  if (at > block.size() || count > block.size() - at) return std::nullopt;
  return block.subspan(at, count);
}

std::uint16_t word_at(Bytes bytes, std::size_t at) {
  return static_cast<std::uint16_t>(bytes[at] | bytes[at + 1] << 8);
}

// The fixed header: version 0, record count 1-2, date 3-5, record length 6-7.
void read_fixed(Bytes fixed, Dbase2Header& header) {
  header.record_count = word_at(fixed, 1);
  // dBase II stores the date as month, day, year since 1900. A file written
  // the other way round (20, 1, 88 is seen) shows it by a first byte that is
  // no month before a second one that is.
  const std::uint8_t first = fixed[3];
  const std::uint8_t second = fixed[4];
  const bool day_first = first > 12 && second >= 1 && second <= 12;
  header.month = day_first ? second : first;
  header.day = day_first ? first : second;
  header.year = fixed[5];
  header.record_length = word_at(fixed, 6);
}

// A descriptor: name 0-10, type 11, length 12, the field's address in the
// record 13-14 (worked out again for the output), decimals 15.
Dbase2Field field_of(Bytes descriptor) {
  Dbase2Field field;
  std::copy_n(descriptor.begin(), FIELD_NAME_SIZE, field.name.begin());
  field.type = descriptor[11];
  field.length = descriptor[12];
  field.decimals = descriptor[15];
  return field;
}

}  // namespace

ParsedHeader parse_dbase2_header(Bytes block) {
  const ParsedHeader incomplete{InputCheck::HEADER_INCOMPLETE, {}};
  if (block.empty()) return incomplete;
  // A dBase III file (an earlier output renamed back, say) would pass the
  // checks below and come out as garbage.
  if (block[0] != DBASE2_VERSION) return {InputCheck::NOT_DBASE2, {}};
  if (block.size() < DBASE2_HEADER_SIZE) return incomplete;
  Dbase2Header header;
  read_fixed(block.first(FIXED_SIZE), header);  // within the 521 bytes
  // The list ends at the first descriptor place whose first byte is the
  // terminator; each place before it is a whole descriptor in the block.
  for (std::size_t k = 0;; ++k) {
    const std::size_t place = FIXED_SIZE + DESCRIPTOR_SIZE * k;
    if (k > MAX_FIELDS || place >= block.size()) return incomplete;
    if (block[place] == FIELD_TERMINATOR) break;
    const auto descriptor = bytes_at(block, place, DESCRIPTOR_SIZE);
    if (!descriptor) return incomplete;
    header.fields.push_back(field_of(*descriptor));
  }
  return {InputCheck::DBASE2, std::move(header)};
}

}  // namespace upgrade::engine
