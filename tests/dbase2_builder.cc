#include "tests/dbase2_builder.h"

namespace upgrade::testing {

std::uint16_t record_length_of(const Dbase2Layout& layout) {
  if (layout.record_length) return *layout.record_length;
  unsigned sum = 1;
  for (const auto& f : layout.fields) sum += f.length;
  return static_cast<std::uint16_t>(sum);
}

std::vector<std::uint8_t> dbase2_header(const Dbase2Layout& layout) {
  const std::uint16_t length = record_length_of(layout);
  std::vector<std::uint8_t> out = {0x02,
                                   static_cast<std::uint8_t>(layout.record_count & 0xFF),
                                   static_cast<std::uint8_t>(layout.record_count >> 8),
                                   layout.month,
                                   layout.day,
                                   layout.year,
                                   static_cast<std::uint8_t>(length & 0xFF),
                                   static_cast<std::uint8_t>(length >> 8)};
  unsigned address = 1;
  for (const auto& f : layout.fields) {
    for (std::size_t i = 0; i < 11; ++i) out.push_back(i < f.name.size() ? static_cast<std::uint8_t>(f.name[i]) : 0);
    out.push_back(static_cast<std::uint8_t>(f.type));
    out.push_back(f.length);
    out.push_back(static_cast<std::uint8_t>(address & 0xFF));
    out.push_back(static_cast<std::uint8_t>(address >> 8));
    out.push_back(f.decimals);
    address += f.length;
  }
  out.push_back(0x0D);
  if (out.size() < 521) out.resize(521, 0x00);
  return out;
}

std::vector<std::uint8_t> dbase3_header(const Dbase2Layout& layout) {
  const std::uint16_t length = record_length_of(layout);
  const unsigned header_size = 32 * layout.fields.size() + 33;
  std::vector<std::uint8_t> out = {0x03, layout.year, layout.month, layout.day,
                                   static_cast<std::uint8_t>(layout.record_count & 0xFF),
                                   static_cast<std::uint8_t>(layout.record_count >> 8), 0, 0,
                                   static_cast<std::uint8_t>(header_size & 0xFF),
                                   static_cast<std::uint8_t>(header_size >> 8),
                                   static_cast<std::uint8_t>(length & 0xFF),
                                   static_cast<std::uint8_t>(length >> 8)};
  out.resize(32, 0x00);
  unsigned address = 11;
  for (const auto& f : layout.fields) {
    for (std::size_t i = 0; i < 11; ++i) {
      std::uint8_t b = i < f.name.size() ? static_cast<std::uint8_t>(f.name[i]) : 0;
      if (b >= 'a' - 1 && b <= '~') b -= 0x20;
      out.push_back(b);
    }
    out.push_back(static_cast<std::uint8_t>(f.type));
    out.push_back(static_cast<std::uint8_t>(address & 0xFF));
    out.push_back(static_cast<std::uint8_t>((address >> 8) & 0xFF));
    out.insert(out.end(), {0xAF, 0x3D, f.length, f.decimals, 0x00, 0x00, 0x01});
    out.resize(out.size() + 11, 0x00);
    address += f.length;
  }
  out.push_back(0x0D);
  return out;
}

}  // namespace upgrade::testing
