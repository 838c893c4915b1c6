#include "host/cp437.h"

#include <gtest/gtest.h>

namespace upgrade::host {
namespace {

TEST(Cp437, GlyphsOfTheBytesTheProgramWrites) {
  struct Case {
    std::uint8_t byte;
    std::string utf8;
  } cases[] = {
      {0x84, "ä"}, {0x8E, "Ä"}, {0x94, "ö"}, {0xE1, "ß"}, {0xC4, "─"},
      {0x00, " "}, {0x01, "☺"}, {0x1B, "←"}, {0x7F, "⌂"}, {0x9B, "¢"}, {0xFF, "\u00A0"},
      {'A', "A"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(cp437_to_utf8(std::string(1, static_cast<char>(c.byte))), c.utf8) << int(c.byte);
  }
}

TEST(Cp437, EveryByteRoundTripsExceptTheNulSpace) {
  for (int byte = 1; byte < 256; ++byte) {
    const std::string one(1, static_cast<char>(byte));
    const auto back = utf8_to_cp437(cp437_to_utf8(one));
    ASSERT_TRUE(back) << byte;
    EXPECT_EQ(*back, one) << byte;
  }
}

TEST(Cp437, Utf8WithoutCp437FormIsRefused) {
  for (const char* text : {"\xE2\x82\xAC" /* euro */, "\xC3" /* cut */, "\xFF", "\xC0\xAF" /* overlong */,
                           "\xED\xA0\x80" /* surrogate */, "a\x7F"}) {
    EXPECT_FALSE(utf8_to_cp437(text)) << text;
  }
  EXPECT_EQ(utf8_to_cp437("prices.db2"), "prices.db2");
  EXPECT_EQ(utf8_to_cp437("Gr\xC3\xB6\xC3\x9F" "e"), "Gr\x94\xE1" "e");
}

}  // namespace
}  // namespace upgrade::host
