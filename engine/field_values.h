// The values of a record's fields as the exports write them: text in UTF-8
// without the padding dBase II stores, numbers without their blanks,
// logicals as T or F.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "engine/dbase2_header.h"

namespace upgrade::engine {

// Where each field's bytes lie in a record: behind the flag byte, one after
// the other. A field that reaches past the record's length is cut there.
struct FieldSlice {
  std::size_t offset = 0;
  std::size_t length = 0;
};
std::vector<FieldSlice> field_slices(const std::vector<Dbase2Field>& fields, std::size_t record_length);

// What a value is, for a writer that keeps kinds apart.
enum class ValueKind {
  TEXT,          // a character value, or a byte of a logical field that is no logical
  INTEGER,       // an N value without decimals
  REAL,          // an N value with decimals
  LOGICAL,       // T or F
  EMPTY,         // a blank N or logical value, or a logical '?'
  NOT_A_NUMBER,  // an N value that is not a number: its text as it stands
};

// The value of `field` from its bytes, appended to `out` as UTF-8 (code page
// 437 above 0x7F); returns its kind.
// - C (and any type but N and L): without trailing blanks and 0x00 bytes, a
//   0x00 inside written as a blank;
// - N: without surrounding blanks; empty when blank or only a decimal point;
//   a number is an optional sign, digits and at most one point (digits
//   before or after it);
// - L: T for T, t, Y, y; F for F, f, N, n; empty for '?' and a blank; any
//   other byte as it stands.
ValueKind append_value(const Dbase2Field& field, std::span<const std::uint8_t> bytes, std::string& out);

// Code page 437 bytes appended as UTF-8: below 0x80 as they are, the rest
// as the characters code page 437 gives them.
void append_cp437_as_utf8(std::span<const std::uint8_t> bytes, std::string& out);

}  // namespace upgrade::engine
