#include "text/cp437.h"

#include <gtest/gtest.h>

namespace upgrade::text {
namespace {

TEST(Cp437, GlyphsOfTheBytesTheProgramWrites) {
  struct Case {
    std::uint8_t byte;
    std::string utf8;
  } cases[] = {
      {0x84, "ä"}, {0x8E, "Ä"}, {0x94, "ö"}, {0xE1, "ß"}, {0xC4, "─"},      {0x00, " "},
      {0x01, "☺"}, {0x1B, "←"}, {0x7F, "⌂"}, {0x9B, "¢"}, {0xFF, "\u00A0"}, {'A', "A"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(cp437_to_utf8(std::string(1, static_cast<char>(c.byte))), c.utf8) << int(c.byte);
  }
}

TEST(Cp437, EveryByteRoundTripsExceptTheNulSpace) {
  for (int byte = 1; byte < 256; ++byte) {
    const auto back = unicode_to_cp437(cp437_to_unicode(static_cast<std::uint8_t>(byte)));
    ASSERT_TRUE(back) << byte;
    EXPECT_EQ(*back, byte) << byte;
  }
}

TEST(Cp437, Utf8WithoutCp437FormIsRefused) {
  // Sequences that are no UTF-8 at all.
  for (const char* text :
       {"\xC3" /* cut */, "\xFF", "\xC0\xAF" /* overlong */, "\xED\xA0\x80" /* surrogate */}) {
    EXPECT_FALSE(decode_utf8(text)) << text;
  }
  // Characters that code page 437 lacks.
  for (char32_t c : {char32_t{0x20AC} /* euro */, char32_t{0x7F}})
    EXPECT_FALSE(unicode_to_cp437(c)) << static_cast<std::uint32_t>(c);
  const auto o_umlaut = decode_utf8("\xC3\xB6");
  ASSERT_TRUE(o_umlaut);
  EXPECT_EQ(o_umlaut->length, 2u);
  EXPECT_EQ(unicode_to_cp437(o_umlaut->value), 0x94);
  EXPECT_EQ(unicode_to_cp437(U'\u00DF'), 0xE1);
}

TEST(HostText, ValidUtf8ShowsAsItselfEveryOtherByteAsItsGlyph) {
  struct Case {
    const char* name;
    std::string bytes;
    std::string shown;  // UTF-8
    int columns;
  } cases[] = {
      {"ASCII", "ab.db2", "ab.db2", 6},
      {"UTF-8 umlauts", "M\xC3\x9C\xC3\xA4", "MÜä", 3},
      {"euro sign", "\xE2\x82\xAC", "€", 1},
      {"Latin-1", "M\xDCLLER", "M▄LLER", 6},
      {"code page 437", "M\x9ALLER", "MÜLLER", 6},
      {"C0 controls and DEL", "\x1B[31m\x01\x7F", "←[31m☺⌂", 7},
      {"C1 control in UTF-8",
       "\xC2\x9B"
       "2J",
       "┬¢2J", 4},
      {"bidirectional override",
       "\xE2\x80\xAE"
       "x",
       "ΓÇ«x", 4},
      {"truncated sequence", "A\xE2\x82", "AΓé", 3},
      {"overlong form", "\xC0\xAF", "└»", 2},
      {"wide characters", "\xE6\x97\xA5\xE6\x9C\xAC.db2", "日本.db2", 8},
      {"full-width letter", "\xEF\xBC\xA1", "Ａ", 2},
      {"combining mark", "u\xCC\x88", "u\xCC\x88", 1},
  };
  for (const auto& c : cases) {
    std::string shown;
    int columns = 0;
    std::string_view rest = c.bytes;
    while (const auto next = next_host_char(rest)) {
      append_utf8(shown, next->shown);
      columns += next->columns;
      rest.remove_prefix(next->length);
    }
    EXPECT_EQ(shown, c.shown) << c.name;
    EXPECT_EQ(columns, c.columns) << c.name;
  }
}

}  // namespace
}  // namespace upgrade::text
