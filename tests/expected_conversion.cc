#include "tests/expected_conversion.h"

#include <algorithm>
#include <stdexcept>
#include <string>

namespace upgrade::testing {
namespace {

constexpr std::size_t RECORDS_AT = 521;
constexpr std::size_t FIRST_BLOCK = 16384;
constexpr std::size_t MOST_FIELDS = 510;
constexpr std::size_t MOST_DBASE2_FIELDS = 32;

unsigned word_at(const Bytes& b, std::size_t at) { return b[at] | b[at + 1] << 8; }

void put_word(Bytes& b, std::size_t at, unsigned value) {
  b[at] = static_cast<std::uint8_t>(value & 0xFF);
  b[at + 1] = static_cast<std::uint8_t>(value >> 8 & 0xFF);
}

// The records the output holds.
struct Records {
  unsigned count;
  unsigned length;
  std::size_t bytes;  // copied from offset 521
  bool mend;          // flag bytes other than ' ' and '*' become ' '
  bool early_end_mark = false;
  std::size_t bytes_left = 0;
};

Records records_of(const Bytes& input, std::size_t fields, Reading reading) {
  const std::size_t n = word_at(input, 1);
  const std::size_t stored = word_at(input, 6);
  std::size_t width = 1;
  for (std::size_t f = 0; f < fields; ++f) width += input[8 + 16 * f + 12];
  const std::size_t area = input.size() - RECORDS_AT;
  const auto at = [&](std::size_t offset) { return input[RECORDS_AT + offset]; };
  const auto mark_at = [&](std::size_t offset) { return offset < area && at(offset) == 0x1A; };

  if (fields > MOST_DBASE2_FIELDS) {
    const std::size_t length = n == 0 && width <= 0xFFFF ? width : stored;
    // Where the input ends first, the whole records that came.
    const std::size_t count = area < n * length ? area / length : n;
    return {static_cast<unsigned>(count), static_cast<unsigned>(length), count * length, false};
  }
  std::size_t length = stored;
  if ((n == 0 && stored != width) || (n > 0 && stored < width)) length = width;
  if (reading == Reading::FILE && n > 0 && stored > width && mark_at(n * width) && !mark_at(n * stored)) {
    length = width;
  }
  if (reading == Reading::STREAM) {
    // The whole records that come; the header's count put right after them.
    const std::size_t count = area < n * length ? area / length : n;
    return {static_cast<unsigned>(count), static_cast<unsigned>(length), count * length, true};
  }
  std::size_t count = n;
  bool early = false;
  std::size_t left = 0;
  if (!mark_at(n * length)) {
    for (std::size_t k = 0; k < n && k * length < area; ++k) {
      if (at(k * length) == 0x1A) {
        count = k;
        early = true;
        break;
      }
      if (at(k * length) != ' ' && at(k * length) != '*') break;
    }
  }
  if (early || mark_at(n * length)) {
  } else if (area < n * length) {
    count = area / length;
  } else if (n * length < area) {
    left = area - n * length;
    for (std::size_t k = n + 1; k <= 0xFFFF && k * length < area; ++k) {
      const std::uint8_t flag = at((k - 1) * length);
      if (flag != ' ' && flag != '*') break;
      if (at(k * length) == 0x1A) {
        count = k;
        left = 0;
        break;
      }
    }
  }
  return {static_cast<unsigned>(count), static_cast<unsigned>(length), count * length, true, early, left};
}

}  // namespace

std::vector<std::string> expected_field_names(const std::vector<std::string>& stored) {
  std::vector<std::string> out;
  for (const std::string& input : stored) {
    std::string name;
    for (const char c : input) {
      if (name.size() == 10) break;
      const unsigned char u = static_cast<unsigned char>(c);
      const unsigned char upper = u >= 'a' && u <= 'z' ? static_cast<unsigned char>(u - 0x20) : u;
      const bool kept = (upper >= 'A' && upper <= 'Z') || (upper >= '0' && upper <= '9') || upper == '_';
      name += kept ? static_cast<char>(upper) : '_';
    }
    if (name.empty()) name.push_back('_');
    std::string tried = name;
    for (int n = 2; std::find(out.begin(), out.end(), tried) != out.end(); ++n) {
      std::string suffix = "_";
      suffix += std::to_string(n);
      tried = name.substr(0, std::min(name.size(), 10 - suffix.size())) + suffix;
    }
    out.push_back(tried);
  }
  return out;
}

ExpectedConversion expected_conversion(const Bytes& input, Reading reading) {
  if (input.empty()) return {Verdict::HEADER_INCOMPLETE, {}};
  if (input[0] != 0x02) return {Verdict::NOT_DBASE2, {}};
  if (input.size() < RECORDS_AT) return {Verdict::HEADER_INCOMPLETE, {}};
  // The terminator must stand in one of the first 511 descriptor places of
  // the first block.
  const std::size_t held = std::min(input.size(), FIRST_BLOCK);
  std::size_t fields = 0;
  while (8 + 16 * fields < held && input[8 + 16 * fields] != 0x0D) ++fields;
  if (8 + 16 * fields >= held || fields > MOST_FIELDS) return {Verdict::HEADER_INCOMPLETE, {}};

  const Records records = records_of(input, fields, reading);
  const bool day_first = input[3] > 12 && input[4] >= 1 && input[4] <= 12;

  Bytes out(32, 0x00);
  out[0] = 0x03;
  out[1] = input[5];
  out[2] = day_first ? input[4] : input[3];
  out[3] = day_first ? input[3] : input[4];
  put_word(out, 4, records.count);
  put_word(out, 8, static_cast<unsigned>(32 * fields + 33));
  put_word(out, 10, records.length);
  out[29] = 0x01;

  std::vector<std::string> stored;
  for (std::size_t f = 0; f < fields; ++f) {
    const auto name = input.begin() + static_cast<std::ptrdiff_t>(8 + 16 * f);
    stored.emplace_back(name, std::find(name, name + 11, std::uint8_t{0}));
  }
  const std::vector<std::string> names = expected_field_names(stored);

  unsigned address = 11;
  for (std::size_t f = 0; f < fields; ++f) {
    const std::size_t place = 8 + 16 * f;
    Bytes descriptor(32, 0x00);
    std::copy(names[f].begin(), names[f].end(), descriptor.begin());
    descriptor[11] = input[place + 11];
    put_word(descriptor, 12, address);
    descriptor[14] = 0xAF;
    descriptor[15] = 0x3D;
    descriptor[16] = input[place + 12];
    descriptor[17] = input[place + 15];
    descriptor[20] = 0x01;
    address = (address + input[place + 12]) & 0xFFFF;
    out.insert(out.end(), descriptor.begin(), descriptor.end());
  }
  out.push_back(0x0D);

  std::size_t mended = 0;
  for (std::size_t i = 0; i < records.bytes; ++i) {
    std::uint8_t byte = input[RECORDS_AT + i];
    if (records.mend && i % records.length == 0 && byte != ' ' && byte != '*') {
      byte = ' ';
      ++mended;
    }
    out.push_back(byte);
  }
  out.push_back(0x1A);
  return {Verdict::CONVERTED, out, records.count, records.length, mended, records.early_end_mark,
          records.bytes_left};
}

Bytes expected_dbase3(const Bytes& input, Reading reading) {
  ExpectedConversion expected = expected_conversion(input, reading);
  if (expected.verdict != Verdict::CONVERTED) throw std::invalid_argument("the converter refuses this input");
  return std::move(expected.output);
}

}  // namespace upgrade::testing
