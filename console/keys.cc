#include "console/keys.h"

#include <string>

#include "text/cp437.h"

namespace upgrade::console {

using host::Terminal;

int KeyDecoder::next_byte(int timeout_ms) {
  if (pending_ != Terminal::TIMED_OUT) {
    const int byte = pending_;
    pending_ = Terminal::TIMED_OUT;
    return byte;
  }
  return terminal_.read_byte(timeout_ms);
}

Key KeyDecoder::next() { return decode(next_byte(-1)); }

Key KeyDecoder::decode(int byte) {
  switch (byte) {
    case Terminal::INTERRUPTED:
      return {Key::INTERRUPTED};
    case Terminal::END_OF_INPUT:
    case Terminal::TIMED_OUT:
      return {Key::END};
    case ESC:
      return escape();
    case DELETE:
      return {Key::CONTROL, BACKSPACE};
    case LINE_FEED:
      // A plain input stream ends its lines with LF; a terminal in raw mode
      // sends CR for Enter and LF for Ctrl-J, which DOS also took as Enter.
      return {Key::CONTROL, ENTER};
    case CTRL_A:
    case CTRL_D:
    case CTRL_F:
    case BACKSPACE:
    case ENTER:
    case CTRL_S:
      return {Key::CONTROL, static_cast<std::uint8_t>(byte)};
    default:
      break;
  }
  if (byte < 0x20) return {Key::IGNORED};
  if (byte < 0x80) return {Key::CHARACTER, static_cast<std::uint8_t>(byte)};
  return utf8(static_cast<std::uint8_t>(byte));
}

Key KeyDecoder::escape() {
  const int next = next_byte(ESCAPE_WAIT_MS);
  if (next == Terminal::TIMED_OUT || next == Terminal::END_OF_INPUT) return {Key::CONTROL, ESC};
  if (next == Terminal::INTERRUPTED) {
    pending_ = next;
    return {Key::CONTROL, ESC};
  }
  if (next == '[' || next == 'O') {
    // CSI or SS3: parameters and intermediates, then one final byte 0x40-0x7E.
    // An SS3 sequence is one byte long after its introducer.
    for (int count = 0; count < 32; ++count) {
      const int b = next_byte(ESCAPE_WAIT_MS);
      if (b < 0) {
        if (b == Terminal::INTERRUPTED) pending_ = b;
        break;
      }
      if (b >= 0x40 && b <= 0x7E && !(next == '[' && count == 0 && b == '[')) break;
    }
    return {Key::IGNORED};
  }
  // Esc followed by some other key (Alt+key): Esc now, the key next time.
  pending_ = next;
  return {Key::CONTROL, ESC};
}

Key KeyDecoder::utf8(std::uint8_t lead) {
  const std::size_t length = text::utf8_sequence_length(lead);
  if (length < 2) return {Key::IGNORED};
  std::string sequence(1, static_cast<char>(lead));
  while (sequence.size() < length) {
    const int b = next_byte(ESCAPE_WAIT_MS);
    if (b < 0 || (b & 0xC0) != 0x80) {
      pending_ = b < 0 && b != Terminal::INTERRUPTED ? Terminal::TIMED_OUT : b;
      return {Key::IGNORED};
    }
    sequence.push_back(static_cast<char>(b));
  }
  const auto decoded = text::decode_utf8(sequence);
  if (!decoded) return {Key::IGNORED};
  const auto byte = text::unicode_to_cp437(decoded->value);
  if (!byte || *byte < 0x20) return {Key::IGNORED};
  return {Key::CHARACTER, *byte};
}

}  // namespace upgrade::console
