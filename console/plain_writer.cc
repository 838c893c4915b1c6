#include "console/plain_writer.h"

#include <algorithm>
#include <cstring>

#include "console/controls.h"

namespace upgrade::console {
namespace {

// Whether the 8 bytes from `at` are all printable ASCII (0x20 to 0x7E),
// tested at once: no byte below 0x20, none above 0x7E.
bool all_printable(const char* at) {
  constexpr std::uint64_t ONES = 0x0101010101010101u;
  constexpr std::uint64_t HIGH = 0x8080808080808080u;
  std::uint64_t bytes;
  std::memcpy(&bytes, at, sizeof bytes);
  const std::uint64_t below = (bytes - 0x20 * ONES) & ~bytes & HIGH;
  const std::uint64_t above = ((bytes + ONES) | bytes) & HIGH;
  return (below | above) == 0;
}

// What a plain stream shows for each byte: its glyph, LF as the line end,
// BEL and BS as they are, nothing for CR.
const text::Cp437Glyphs& plain_glyphs() {
  static const text::Cp437Glyphs glyphs = [] {
    text::Cp437Glyphs made = text::cp437_glyphs();
    for (const std::uint8_t byte : {LF, BELL, BACK}) {
      made.bytes[byte][0] = static_cast<char>(byte);
      made.lengths[byte] = 1;
    }
    made.lengths[CR] = 0;
    return made;
  }();
  return glyphs;
}

// One byte: writes its table entry whole (four bytes) at `to` and returns
// where its glyph ends.
char* put_plain(std::uint8_t byte, char* to, const text::Cp437Glyphs& glyphs) {
  std::memcpy(to, glyphs.bytes[byte], sizeof glyphs.bytes[byte]);
  return to + glyphs.lengths[byte];
}

}  // namespace

PlainWriter::PlainWriter() : glyphs_(plain_glyphs()) {}

void PlainWriter::write(std::string_view text, OutputBuffer& buffer) const {
  // In pieces that fit with room for the longest glyphs; printable ASCII,
  // its own glyph, goes over eight bytes at a time, eight bytes that hold
  // another byte through the table. A full buffer is written between two
  // characters.
  constexpr std::size_t MOST = sizeof(text::Cp437Glyphs::bytes[0]);  // bytes put_plain writes
  const char* at = text.data();
  const char* const end = at + text.size();
  while (at != end) {
    if (buffer.room() < MOST) buffer.flush();
    const std::size_t fits = buffer.room() / MOST;
    const char* const stop = at + std::min(static_cast<std::size_t>(end - at), fits);
    char* to = buffer.end();
    while (stop - at >= 8) {
      if (all_printable(at)) {
        std::memcpy(to, at, 8);
        to += 8;
      } else {
        for (int i = 0; i < 8; ++i) to = put_plain(static_cast<std::uint8_t>(at[i]), to, glyphs_);
      }
      at += 8;
    }
    while (at != stop) to = put_plain(static_cast<std::uint8_t>(*at++), to, glyphs_);
    buffer.filled_to(to);
  }
}

void PlainWriter::write_host(std::string_view text, std::string& out) const {
  while (!text.empty()) {
    const auto byte = static_cast<std::uint8_t>(text.front());
    if (static_cast<unsigned>(byte - 0x20) < 0x5F) {
      // Printable ASCII, a character of its own.
      out.push_back(static_cast<char>(byte));
      text.remove_prefix(1);
      continue;
    }
    if (is_control(byte)) {
      put(byte, out);
      text.remove_prefix(1);
      continue;
    }
    const auto c = text::next_host_char(text);
    text::append_utf8(out, c->shown);
    text.remove_prefix(c->length);
  }
}

void PlainWriter::put(std::uint8_t byte, std::string& out) const {
  char plain[4];
  out.append(plain, static_cast<std::size_t>(put_plain(byte, plain, glyphs_) - plain));
}

}  // namespace upgrade::console
