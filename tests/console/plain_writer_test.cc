// The plain writer on its own buffer: text longer than the buffer, in
// glyphs of one to three bytes, leaves in writes that fill the buffer as far
// as a whole glyph goes and never start inside a character.
#include "console/plain_writer.h"

#include <gtest/gtest.h>

#include "console/output_buffer.h"
#include "tests/fakes.h"
#include "text/cp437.h"

namespace upgrade::console {
namespace {

using testing::FakeTerminal;

// What a plain stream shows for the text: the glyphs, CR dropped, LF, BEL and
// BS as they are.
std::string shown(std::string_view text) {
  std::string out;
  for (const char c : text) {
    const auto byte = static_cast<std::uint8_t>(c);
    if (byte == 0x0D) continue;
    if (byte == 0x0A || byte == 0x07 || byte == 0x08) {
      out.push_back(c);
    } else {
      text::append_utf8(out, text::cp437_to_unicode(byte));
    }
  }
  return out;
}

std::string repeated(std::string_view piece, std::size_t times) {
  std::string text;
  for (std::size_t i = 0; i < times; ++i) text += piece;
  return text;
}

TEST(PlainWriter, TextOverSeveralBuffersFillsEachAndSplitsNoCharacter) {
  struct Case {
    const char* what;
    std::size_t before;  // bytes already in the buffer
    std::string text;
  } cases[] = {
      {"printable ASCII", 0, repeated("ABCDEFGHIJ", 1000)},
      {"three-byte glyphs", 0, repeated("\xC4", 5000)},
      {"glyphs of each length among printable text, line ends", 0,
       repeated("AB\xC4\x84 CDEFG\r\nHIJ\x01", 900)},
      {"a glyph that does not fit in the rest of the buffer", OutputBuffer::SIZE - 2, "\xC4\xC4"},
      {"one byte of room left", OutputBuffer::SIZE - 1, "AB"},
  };
  for (const auto& c : cases) {
    FakeTerminal terminal(false);
    OutputBuffer buffer(terminal);
    const std::string before(c.before, 'x');
    buffer.append(before);
    PlainWriter().write(c.text, buffer);
    buffer.flush();
    EXPECT_EQ(terminal.output, before + shown(c.text)) << c.what;
    ASSERT_FALSE(terminal.writes.empty()) << c.what;
    for (std::size_t i = 0; i < terminal.writes.size(); ++i) {
      const std::string& write = terminal.writes[i];
      EXPECT_LE(write.size(), OutputBuffer::SIZE) << c.what << ", write " << i;
      if (i + 1 < terminal.writes.size()) {
        // Written when the longest glyph no longer fits: at most three bytes left.
        EXPECT_GE(write.size(), OutputBuffer::SIZE - 3) << c.what << ", write " << i;
      }
      EXPECT_NE(static_cast<unsigned char>(write.front()) & 0xC0, 0x80)
          << c.what << ", write " << i << " starts inside a character";
    }
  }
}

TEST(PlainWriter, HostText) {
  struct Case {
    const char* what;
    std::string text;
    std::string out;
  } cases[] = {
      {"printable ASCII", "NAME.DB2 ~", "NAME.DB2 ~"},
      {"DEL is a glyph", "\x7F", "⌂"},
      {"UTF-8 as itself", "M\xC3\x9CLLER", "MÜLLER"},
      {"wide characters as themselves, with no row to wrap", "\xE6\x97\xA5\xE6\x9C\xAC", "日本"},
      {"Latin-1 and code page 437 bytes as glyphs", "\xDC-\x9A", "▄-Ü"},
      {"escape and C1 controls as glyphs", "\x1b[2J\xC2\x9B", "←[2J┬¢"},
      {"the four controls as on a plain stream", "A\x07\x08\rB\n", "A\a\bB\n"},
  };
  const PlainWriter writer;
  for (const auto& c : cases) {
    std::string out;
    writer.write_host(c.text, out);
    EXPECT_EQ(out, c.out) << c.what;
  }
}

}  // namespace
}  // namespace upgrade::console
