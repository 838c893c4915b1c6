#include "tests/compat/dbase_files.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace upgrade::compat {
namespace {

constexpr std::size_t RECORDS_AT = 521;

unsigned word_at(const Bytes& b, std::size_t at) { return b.at(at) | b.at(at + 1) << 8; }

}  // namespace

Bytes read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path.string());
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

Dbase2Table parse_dbase2(const Bytes& file) {
  Dbase2Table table{};
  table.record_count = static_cast<int>(word_at(file, 1));
  table.month = file.at(3);
  table.day = file.at(4);
  table.year = file.at(5);
  table.record_length = static_cast<int>(word_at(file, 6));

  int offset = 1;
  for (std::size_t place = 8; file.at(place) != 0x0D; place += 16) {
    Dbase2Field field{};
    for (std::size_t i = 0; i < 11 && file.at(place + i) != 0; ++i) field.name += static_cast<char>(file[place + i]);
    field.type = static_cast<char>(file.at(place + 11));
    field.length = file.at(place + 12);
    field.decimals = file.at(place + 15);
    field.offset = offset;
    offset += field.length;
    table.fields.push_back(field);
  }

  for (int i = 0; i < table.record_count; ++i) {
    const std::size_t start = RECORDS_AT + static_cast<std::size_t>(i) * table.record_length;
    if (start >= file.size()) break;
    const std::size_t end = std::min(file.size(), start + table.record_length);
    table.records.push_back({file[start] == '*', Bytes(file.begin() + start, file.begin() + end)});
  }
  return table;
}

Bytes expected_dbase3(const Bytes& file) {
  std::size_t field_count = 0;
  while (file.at(8 + 16 * field_count) != 0x0D) ++field_count;
  const unsigned header_size = static_cast<unsigned>(32 * field_count + 33);

  Bytes out(32, 0x00);
  out[0] = 0x03;
  out[1] = file[5];  // year
  out[2] = file[3];  // month
  out[3] = file[4];  // day
  out[4] = file[1];  // record count, widened to 32 bits
  out[5] = file[2];
  out[8] = static_cast<std::uint8_t>(header_size);
  out[9] = static_cast<std::uint8_t>(header_size >> 8);
  out[10] = file[6];  // record length
  out[11] = file[7];

  unsigned address = 11;
  for (std::size_t f = 0; f < field_count; ++f) {
    const std::size_t place = 8 + 16 * f;
    Bytes descriptor(32, 0x00);
    for (std::size_t i = 0; i < 11; ++i) {
      const std::uint8_t c = file[place + i];
      descriptor[i] = (c >= 0x60 && c <= 0x7E) ? c - 0x20 : c;
    }
    descriptor[11] = file[place + 11];
    descriptor[12] = static_cast<std::uint8_t>(address);
    descriptor[13] = static_cast<std::uint8_t>(address >> 8);
    descriptor[14] = 0xAF;
    descriptor[15] = 0x3D;
    descriptor[16] = file[place + 12];
    descriptor[17] = file[place + 15];
    descriptor[20] = 0x01;
    address = (address + file[place + 12]) & 0xFFFF;
    out.insert(out.end(), descriptor.begin(), descriptor.end());
  }
  out.push_back(0x0D);

  const std::size_t step = word_at(file, 6) + 1u;
  std::size_t end = file.size();
  for (std::size_t at = RECORDS_AT; at < file.size(); at += step) {
    if (file[at] == 0x1A) {
      end = at;
      break;
    }
  }
  if (end > RECORDS_AT) out.insert(out.end(), file.begin() + RECORDS_AT, file.begin() + end);
  return out;
}

}  // namespace upgrade::compat
