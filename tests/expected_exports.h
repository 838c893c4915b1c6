// What the exports of a file must hold, worked out from the dBase III file
// the conversion gives (expected_conversion.h) and the rules of each value,
// apart from the converter.
#pragma once

#include <string>
#include <vector>

#include "tests/expected_conversion.h"

namespace upgrade::testing {

// One value as the exports hold it: its text (UTF-8) and its kind in SQLite.
struct ExpectedValue {
  enum class Type { TEXT, INTEGER, REAL, NULL_VALUE };
  Type type;
  std::string text;  // TEXT, INTEGER, REAL: as CSV writes it; NULL_VALUE: empty
};

struct ExpectedTable {
  std::vector<std::string> names;  // the output's field names
  std::vector<char> types;         // each field's type byte
  std::vector<int> decimals;
  std::vector<std::vector<ExpectedValue>> rows;  // the live records
  std::size_t deleted = 0;                       // records marked '*', left out
};

// The live records of the dBase III output of a converting `input`: each
// field's bytes from the record (behind the flag byte, in field order, cut
// at the record's end) as
// - C and any other type but N and L: trailing blanks and 0x00 bytes gone,
//   a 0x00 inside as a blank, code page 437 above 0x7F as UTF-8; TEXT;
// - N: blanks around it gone; NULL (empty) when nothing or "." is left;
//   an optional sign, digits and one point with a digit: INTEGER without
//   decimals, REAL with; anything else TEXT;
// - L: T (T t Y y) or F (F f N n) as INTEGER 1 / 0 in SQLite; NULL for '?'
//   and a blank; another byte TEXT.
ExpectedTable expected_table(const Bytes& input);

// The CSV of `input`: the names, then the rows, RFC 4180 with CR LF, a
// value with a comma, quotation mark, CR or LF quoted.
std::string expected_csv(const Bytes& input);

}  // namespace upgrade::testing
