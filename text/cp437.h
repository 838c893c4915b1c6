// Code page 437, the character set of the converted files and of the dialogue,
// and UTF-8: pure functions on characters, which every layer may use.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace upgrade::text {

// The Unicode character shown for a code page 437 byte. 0x00 shows as a space.
char32_t cp437_to_unicode(std::uint8_t byte);

// The code page 437 byte of a Unicode character, if the code page has one.
std::optional<std::uint8_t> unicode_to_cp437(char32_t c);

// Appends the UTF-8 form of one character.
void append_utf8(std::string& out, char32_t c);

// Code page 437 bytes to UTF-8, byte by byte.
std::string cp437_to_utf8(std::string_view text);

// The UTF-8 forms of the characters shown for the code page 437 bytes, in a
// table made once: for text that is written often (the dialogue).
struct Cp437Glyphs {
  char bytes[256][4];
  std::uint8_t lengths[256];
};
const Cp437Glyphs& cp437_glyphs();

// Decodes one UTF-8 sequence at the front of `text`: the character and its
// length in bytes, or nothing when the sequence is invalid or incomplete.
struct Utf8Char {
  char32_t value;
  std::size_t length;
};
std::optional<Utf8Char> decode_utf8(std::string_view text);

// How many bytes a UTF-8 sequence has that starts with `lead`; 0 for a byte
// that cannot start one.
std::size_t utf8_sequence_length(std::uint8_t lead);

// One character of host text (a name as the host spells it, UTF-8 where it is
// valid) as the screen shows it: the first `length` bytes of the text are
// drawn as `shown`, `columns` wide. A valid UTF-8 character that a terminal
// draws is shown as itself (0 columns for a combining mark, 2 for an East
// Asian wide one); any other byte, and a control or formatting character
// (C0, DEL, C1, bidirectional and invisible ones), is shown byte by byte as
// its code page 437 glyph. Nothing for empty text.
struct HostChar {
  char32_t shown;
  std::size_t length;
  int columns;
};
std::optional<HostChar> next_host_char(std::string_view text);

}  // namespace upgrade::text
