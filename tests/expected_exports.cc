/*
 * Derives the rows and the CSV text that an input's exports must hold. expected_table has
 * expected_dbase3 convert the input, reads the layout back from that output's own header and
 * descriptors, and passes each field of a live record through value_of, which settles kind and
 * text together. expected_csv only joins those texts, so a change to value_of shows in both
 * results. An input that is refused makes both throw std::invalid_argument.
 */
#include "tests/expected_exports.h"

#include <algorithm>
#include <stdexcept>

namespace upgrade::testing {
namespace {

// Code page 437 above 0x7F in Unicode.
const char32_t HIGH[128] = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE,
    0x00EC, 0x00C4, 0x00C5, 0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9, 0x00FF, 0x00D6,
    0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192, 0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA,
    0x00BA, 0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB, 0x2591, 0x2592, 0x2593, 0x2502,
    0x2524, 0x2561, 0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510, 0x2514,
    0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F, 0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550,
    0x256C, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B, 0x256A, 0x2518, 0x250C,
    0x2588, 0x2584, 0x258C, 0x2590, 0x2580, 0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229, 0x2261, 0x00B1, 0x2265, 0x2264, 0x2320,
    0x2321, 0x00F7, 0x2248, 0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0};

// Bytes below 0x80 pass unchanged, control characters included.
std::string utf8(const std::string& cp437) {
  std::string out;
  for (const char c : cp437) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x80) {
      out += c;
      continue;
    }
    const char32_t u = HIGH[byte - 0x80];
    // The table's entries all lie between 0x80 and 0xFFFF, so two or three bytes are enough. Byte
    // 0x81 is U+00FC and becomes C3 BC; byte 0xC4 is U+2500 and becomes E2 94 80.
    if (u < 0x800) {
      out += static_cast<char>(0xC0 | u >> 6);
    } else {
      out += static_cast<char>(0xE0 | u >> 12);
      out += static_cast<char>(0x80 | (u >> 6 & 0x3F));
    }
    out += static_cast<char>(0x80 | (u & 0x3F));
  }
  return out;
}

// Accepts "-5", ".5" and "5."; refuses "-", "1.2.3", "1E5" and digits with a blank between them.
// The caller has already removed the outer blanks and ruled out an empty text.
bool number(const std::string& t) {
  std::size_t i = t[0] == '-' || t[0] == '+' ? 1 : 0;
  int points = 0, digits = 0;
  for (; i < t.size(); ++i) {
    if (t[i] == '.') {
      ++points;
    } else if (t[i] >= '0' && t[i] <= '9') {
      ++digits;
    } else {
      return false;
    }
  }
  return points <= 1 && digits > 0;
}

ExpectedValue value_of(char type, int decimals, std::string bytes) {
  using Type = ExpectedValue::Type;
  if (type == 'N') {
    const std::size_t first = bytes.find_first_not_of(' ');
    if (first == std::string::npos) return {Type::NULL_VALUE, ""};
    const std::string t = bytes.substr(first, bytes.find_last_not_of(' ') + 1 - first);
    if (t == ".") return {Type::NULL_VALUE, ""};
    if (!number(t)) return {Type::TEXT, utf8(t)};
    // The field's decimals choose the kind, not the text: "12" in a field with 2 decimals is REAL,
    // and its text stays "12".
    return {decimals > 0 ? Type::REAL : Type::INTEGER, t};
  }
  if (type == 'L') {
    // A field that lies wholly behind the record's end arrives without bytes.
    if (bytes.empty()) return {Type::NULL_VALUE, ""};
    const char c = bytes[0];
    if (c == 'T' || c == 't' || c == 'Y' || c == 'y') return {Type::INTEGER, "T"};
    if (c == 'F' || c == 'f' || c == 'N' || c == 'n') return {Type::INTEGER, "F"};
    if (c == '?' || c == ' ') return {Type::NULL_VALUE, ""};
    return {Type::TEXT, utf8(std::string(1, c))};
  }
  while (!bytes.empty() && (bytes.back() == ' ' || bytes.back() == '\0')) bytes.pop_back();
  // Runs after the trimming, so only 0x00 bytes inside the value are left to turn into blanks: AB,
  // 0x00, CD, 0x00 gives "AB CD". A field of blanks ends as empty TEXT, not as NULL.
  for (char& c : bytes) {
    if (c == '\0') c = ' ';
  }
  return {Type::TEXT, utf8(bytes)};
}

}  // namespace

ExpectedTable expected_table(const Bytes& input) {
  const Bytes dbf = expected_dbase3(input);
  // Two of the count's four bytes are enough, since the conversion leaves the upper two at zero.
  const std::size_t count = dbf[4] | dbf[5] << 8;
  const std::size_t header = dbf[8] | dbf[9] << 8;
  const std::size_t length = dbf[10] | dbf[11] << 8;
  ExpectedTable table;
  std::vector<int> lengths;
  // The bound admits only whole descriptors: with 2 fields the header size is 97, so 32 and 64 are
  // read and 96, the terminator's place, is not.
  for (std::size_t at = 32; at + 32 < header + 1 && dbf[at] != 0x0D; at += 32) {
    const auto name = dbf.begin() + static_cast<std::ptrdiff_t>(at);
    table.names.emplace_back(name, std::find(name, name + 11, std::uint8_t{0}));
    table.types.push_back(static_cast<char>(dbf[at + 11]));
    lengths.push_back(dbf[at + 16]);
    table.decimals.push_back(dbf[at + 17]);
  }
  // The records the output holds whole.
  const std::size_t held = length == 0 ? 0 : std::min(count, (dbf.size() - header - 1) / length);
  for (std::size_t r = 0; r < held; ++r) {
    const std::size_t start = header + r * length;
    if (dbf[start] == '*') {
      ++table.deleted;
      continue;
    }
    std::vector<ExpectedValue> row;
    // Offset 0 is the flag byte, so the first field starts at 1.
    std::size_t offset = 1;
    for (std::size_t f = 0; f < lengths.size(); ++f) {
      // Both ends are held to the record. With a length of 10, a 5-byte field at 8 gets the bytes
      // 8 and 9, and the next one, at 13, gets none.
      const std::size_t from = std::min(offset, length), to = std::min(offset + lengths[f], length);
      row.push_back(value_of(table.types[f], table.decimals[f],
                             std::string(dbf.begin() + static_cast<std::ptrdiff_t>(start + from),
                                         dbf.begin() + static_cast<std::ptrdiff_t>(start + to))));
      offset += static_cast<std::size_t>(lengths[f]);
    }
    table.rows.push_back(std::move(row));
  }
  return table;
}

std::string expected_csv(const Bytes& input) {
  const ExpectedTable table = expected_table(input);
  std::string csv;
  // The names need no quoting: they consist of A-Z, 0-9 and '_' only.
  for (std::size_t f = 0; f < table.names.size(); ++f) csv += (f ? "," : "") + table.names[f];
  csv += "\r\n";
  for (const auto& row : table.rows) {
    for (std::size_t f = 0; f < row.size(); ++f) {
      if (f) csv += ',';
      const std::string& t = row[f].text;
      // NULL has an empty text, so in the CSV it looks the same as an empty TEXT value.
      if (t.find_first_of(",\"\r\n") == std::string::npos) {
        csv += t;
        continue;
      }
      csv += '"';
      // A quotation mark inside a quoted value is doubled, so that it does not end the value
      // early.
      for (const char c : t) csv += c == '"' ? std::string("\"\"") : std::string(1, c);
      csv += '"';
    }
    csv += "\r\n";
  }
  return csv;
}

}  // namespace upgrade::testing
