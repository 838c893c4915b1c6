// The dBase II header, read from the bytes of the input's first block into a
// plain value: the check whether the block holds a whole header, and the
// values the report shows and the dBase III header is made of.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "engine/block_streams.h"

namespace upgrade::engine {

inline constexpr std::size_t DBASE2_HEADER_SIZE = 521;  // the records start here
inline constexpr std::uint8_t DBASE2_VERSION = 0x02;    // the first byte of every dBase II data file
inline constexpr std::uint8_t FIELD_TERMINATOR = 0x0D;
// A field name's bytes in a descriptor of either format: up to 10
// characters, the rest 0x00.
inline constexpr std::size_t FIELD_NAME_SIZE = 11;

// The dBase III header for `fields` descriptors: 32 fixed bytes, 32 for each
// descriptor, and the terminator.
constexpr std::size_t dbase3_header_size(std::size_t fields) { return 32 * fields + 33; }
// The most descriptors whose dBase III header still fits one block: the
// conversion writes the header's size into it last, while the writer still
// holds the block.
inline constexpr std::size_t MAX_FIELDS = (BLOCK_SIZE - dbase3_header_size(0)) / 32;
static_assert(dbase3_header_size(MAX_FIELDS) <= BLOCK_SIZE &&
              dbase3_header_size(MAX_FIELDS + 1) > BLOCK_SIZE);

// What the input's first block holds.
enum class InputCheck {
  DBASE2,             // a whole dBase II header
  NOT_DBASE2,         // the version byte is not 0x02
  HEADER_INCOMPLETE,  // empty, shorter than 521 bytes or no end to the field list
};

// One field descriptor of the dBase II header, as stored.
struct Dbase2Field {
  std::array<std::uint8_t, FIELD_NAME_SIZE> name{};
  std::uint8_t type = 0;  // 'C', 'N', 'L', 'D', or whatever the file holds
  std::uint8_t length = 0;
  std::uint8_t decimals = 0;
};

// The dBase II header: what the report shows and the dBase III header is
// made of. Every value is taken as the file holds it, but the date of a file
// that stored the day before the month, which is turned round.
struct Dbase2Header {
  std::uint8_t day = 0;
  std::uint8_t month = 0;
  std::uint8_t year = 0;  // counted from 1900
  std::uint16_t record_count = 0;
  std::uint16_t record_length = 0;  // as stored, the flag byte counted in
  std::vector<Dbase2Field> fields;
};

struct ParsedHeader {
  InputCheck check = InputCheck::HEADER_INCOMPLETE;
  Dbase2Header header;  // read when `check` is DBASE2
};

// Tells whether `block`, the input's first block, holds a whole dBase II
// header: the version byte 0x02, 521 bytes, and a terminator in the place of
// one of the first MAX_FIELDS + 1 descriptors. An empty block is incomplete;
// any other is first judged by its version byte.
ParsedHeader parse_dbase2_header(std::span<const std::uint8_t> block);

}  // namespace upgrade::engine
