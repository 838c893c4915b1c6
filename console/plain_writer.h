// The console's output to a file or a pipe, which gets text lines: each byte
// as its code page 437 glyph in UTF-8, LF as the line end, BEL and BS as they
// are, nothing for CR. There is no screen to follow and no emphasis.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "console/output_buffer.h"
#include "text/cp437.h"

namespace upgrade::console {

class PlainWriter {
 public:
  PlainWriter();

  // The text straight into the buffer, which is written when full, never
  // inside a character.
  void write(std::string_view text, OutputBuffer& buffer) const;
  // Text in the host's bytes, appended to `out`: valid UTF-8 characters as
  // themselves, every other byte as its glyph, the four controls as above.
  void write_host(std::string_view text, std::string& out) const;
  // One byte, appended to `out`.
  void put(std::uint8_t byte, std::string& out) const;

 private:
  const text::Cp437Glyphs& glyphs_;  // what each byte shows
};

}  // namespace upgrade::console
