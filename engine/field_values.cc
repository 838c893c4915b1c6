#include "engine/field_values.h"

#include <algorithm>

#include "text/cp437.h"

namespace upgrade::engine {
namespace {

bool blank(std::uint8_t byte) { return byte == ' '; }

bool is_number(std::span<const std::uint8_t> text) {
  std::size_t at = 0;
  if (at < text.size() && (text[at] == '-' || text[at] == '+')) ++at;
  bool digits = false, point = false;
  for (; at < text.size(); ++at) {
    if (text[at] >= '0' && text[at] <= '9') {
      digits = true;
    } else if (text[at] == '.' && !point) {
      point = true;
    } else {
      return false;
    }
  }
  return digits;
}

}  // namespace

std::vector<FieldSlice> field_slices(const std::vector<Dbase2Field>& fields, std::size_t record_length) {
  std::vector<FieldSlice> slices;
  slices.reserve(fields.size());
  std::size_t offset = 1;  // behind the flag byte
  for (const Dbase2Field& field : fields) {
    const std::size_t start = std::min(offset, record_length);
    const std::size_t end = std::min(offset + field.length, record_length);
    slices.push_back({start, end - start});
    offset += field.length;
  }
  return slices;
}

void append_cp437_as_utf8(std::span<const std::uint8_t> bytes, std::string& out) {
  for (const std::uint8_t byte : bytes) {
    if (byte < 0x80) {
      out += static_cast<char>(byte);
    } else {
      text::append_utf8(out, text::cp437_to_unicode(byte));
    }
  }
}

ValueKind append_value(const Dbase2Field& field, std::span<const std::uint8_t> bytes, std::string& out) {
  switch (field.type) {
    case 'N': {
      const auto first = std::find_if_not(bytes.begin(), bytes.end(), blank);
      const auto last = std::find_if_not(bytes.rbegin(), bytes.rend(), blank).base();
      if (first >= last) return ValueKind::EMPTY;
      const std::span<const std::uint8_t> text(first, last);
      if (text.size() == 1 && text[0] == '.') return ValueKind::EMPTY;
      append_cp437_as_utf8(text, out);
      if (!is_number(text)) return ValueKind::NOT_A_NUMBER;
      return field.decimals > 0 ? ValueKind::REAL : ValueKind::INTEGER;
    }
    case 'L': {
      if (bytes.empty()) return ValueKind::EMPTY;
      switch (bytes[0]) {
        case 'T':
        case 't':
        case 'Y':
        case 'y':
          out += 'T';
          return ValueKind::LOGICAL;
        case 'F':
        case 'f':
        case 'N':
        case 'n':
          out += 'F';
          return ValueKind::LOGICAL;
        case '?':
        case ' ':
          return ValueKind::EMPTY;
        default:
          append_cp437_as_utf8(bytes.first(1), out);
          return ValueKind::TEXT;
      }
    }
    default: {
      auto end = bytes.end();
      while (end != bytes.begin() && (end[-1] == ' ' || end[-1] == 0x00)) --end;
      for (auto at = bytes.begin(); at != end; ++at) {
        const std::uint8_t byte = *at == 0x00 ? ' ' : *at;
        if (byte < 0x80) {
          out += static_cast<char>(byte);
        } else {
          text::append_utf8(out, text::cp437_to_unicode(byte));
        }
      }
      return ValueKind::TEXT;
    }
  }
}

}  // namespace upgrade::engine
