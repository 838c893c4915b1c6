#include "console/console.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstring>

#include "host/break_flag.h"
#include "host/screen_flags.h"
#include "text/cp437.h"

namespace upgrade::console {
namespace {

constexpr std::uint8_t BELL = 0x07;
constexpr std::uint8_t BACK = 0x08;
constexpr std::uint8_t LF = 0x0A;
constexpr std::uint8_t CR = 0x0D;

// The bright emphasis is the terminal's bold rendition (SGR 1, which many
// terminals draw brighter as well); SGR 22 is the normal intensity again.
constexpr std::string_view BRIGHT_ON = "\x1b[1m";
constexpr std::string_view BRIGHT_OFF = "\x1b[22m";
constexpr std::string_view ERASE_TO_END_OF_LINE = "\x1b[K";
constexpr std::string_view ERASE_TO_END_OF_SCREEN = "\x1b[J";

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

// What a plain stream, which gets text lines, shows for each byte: its
// glyph, LF as the line end, BEL and BS as they are, nothing for CR.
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

// One byte on a plain stream: writes its table entry whole (four bytes) at
// `to` and returns where its glyph ends.
char* put_plain(std::uint8_t byte, char* to, const text::Cp437Glyphs& glyphs) {
  std::memcpy(to, glyphs.bytes[byte], sizeof glyphs.bytes[byte]);
  return to + glyphs.lengths[byte];
}

// The cursor to `column` (counted from 0) of its row.
void append_column(std::string& out, int column) {
  out += "\x1b[";
  out += std::to_string(column + 1);
  out += 'G';
}

}  // namespace

Console::Console(host::Terminal& terminal)
    : terminal_(terminal), interactive_(terminal.is_interactive()), width_(terminal.width()) {
  host::clear_break();
  host::take_resize();  // the width was just read
  host::take_resume();
  scratch_.reserve(256);
  row_text_.reserve(256);
}

Console::~Console() {
  if (interactive_ && bright_) emit(BRIGHT_OFF);
  flush();
}

void Console::flush() {
  if (buffered_ == 0) return;
  terminal_.write(std::string_view(buffer_.data(), buffered_));
  buffered_ = 0;
}

void Console::put(std::uint8_t byte, std::string& out) {
  if (!interactive_) {
    char plain[4];
    out.append(plain, static_cast<std::size_t>(put_plain(byte, plain, plain_glyphs()) - plain));
    return;
  }
  switch (byte) {
    case BELL:
      out.push_back('\a');
      return;
    case BACK:
      if (column_ > 0) {
        out.push_back('\b');
        --column_;
      }
      return;
    case CR:
      out.push_back('\r');
      column_ = 0;
      start_row();
      return;
    case LF:
      // Down one row in the same column, scrolling at the bottom. The terminal
      // may turn LF into CR LF, so the column is set again.
      out.push_back('\n');
      if (column_ > 0) append_column(out, column_);
      start_row();
      return;
    default:
      put_shown(text::cp437_to_unicode(byte), 1, out);
      return;
  }
}

void Console::start_row() {
  row_ = 0;
  row_text_.clear();
  row_start_column_ = column_;
}

void Console::put_shown(char32_t shown, int columns, std::string& out) {
  if (!interactive_) {
    text::append_utf8(out, shown);
    return;
  }
  if (columns > 1 && column_ + columns > width_) {
    // A wide character does not fit in the last column: the terminal would
    // draw it on the next row, so the row ends here.
    out += "\r\n";
    column_ = 0;
    ++row_;
  }
  text::append_utf8(out, shown);
  column_ += columns;
  if (column_ >= width_) {
    // As on the PC screen, the cursor leaves the last column at once.
    out += "\r\n";
    column_ = 0;
    ++row_;
  }
}

void Console::emit(std::string_view bytes) {
  if (buffered_ + bytes.size() > BUFFER_SIZE) flush();
  if (bytes.size() >= BUFFER_SIZE) {
    terminal_.write(bytes);
    return;
  }
  std::memcpy(buffer_.data() + buffered_, bytes.data(), bytes.size());
  buffered_ += bytes.size();
}

void Console::output_plain(std::string_view text) {
  // Straight into the buffer, in pieces that fit with room for the longest
  // glyphs; printable ASCII, its own glyph, goes over eight bytes at a time,
  // eight bytes that hold another byte through the table. A full buffer is
  // written between two characters.
  const text::Cp437Glyphs& glyphs = plain_glyphs();
  constexpr std::size_t MOST = sizeof(text::Cp437Glyphs::bytes[0]);  // bytes put_plain writes
  const char* at = text.data();
  const char* const end = at + text.size();
  while (at != end) {
    if (BUFFER_SIZE - buffered_ < MOST) flush();
    const std::size_t fits = (BUFFER_SIZE - buffered_) / MOST;
    const char* const stop = at + std::min(static_cast<std::size_t>(end - at), fits);
    char* to = buffer_.data() + buffered_;
    while (stop - at >= 8) {
      if (all_printable(at)) {
        std::memcpy(to, at, 8);
        to += 8;
      } else {
        for (int i = 0; i < 8; ++i) to = put_plain(static_cast<std::uint8_t>(at[i]), to, glyphs);
      }
      at += 8;
    }
    while (at != stop) to = put_plain(static_cast<std::uint8_t>(*at++), to, glyphs);
    buffered_ = static_cast<std::size_t>(to - buffer_.data());
  }
}

void Console::output(std::string_view text) {
  if (!interactive_) {
    // A plain stream has no screen to follow: the notices of a resize and a
    // stop wait for the next key wait, which takes them.
    output_plain(text);
    check_break();
    return;
  }
  follow_terminal(false);
  std::string& out = scratch_;
  out.clear();
  for (char c : text) {
    const auto byte = static_cast<std::uint8_t>(c);
    put(byte, out);
    if (byte == CR || byte == LF) continue;
    if (byte != BELL) {
      if (row_text_.empty()) row_bright_ = bright_;
      row_text_.push_back(c);
    }
  }
  emit(out);
  check_break();
}

void Console::follow_terminal(bool editing) {
  const bool resumed = host::take_resume();
  bool resized = host::take_resize();
  if (!interactive_) return;
  if (resized) {
    const int width = terminal_.width();
    resized = width != width_;
    width_ = width;
    column_ = std::min(column_, width_ - 1);
  }
  if (editing && (resumed || resized)) {
    redraw_line(!resumed, resumed);
  } else if (resumed && bright_) {
    emit(BRIGHT_ON);  // the stop left the terminal in its normal rendition
  }
}

void Console::redraw_line(bool from_first_row, bool rendition_normal) {
  std::string out;
  if (from_first_row && row_ > 0) out += "\x1b[" + std::to_string(row_) + "A";
  out.push_back('\r');
  if (row_start_column_ > 0) append_column(out, row_start_column_);
  out += ERASE_TO_END_OF_SCREEN;
  column_ = std::min(row_start_column_, width_ - 1);
  row_ = 0;
  bool shown_bright = rendition_normal ? false : bright_;
  const auto show = [&](bool bright) {
    if (bright != shown_bright) out += bright ? BRIGHT_ON : BRIGHT_OFF;
    shown_bright = bright;
  };
  if (!row_text_.empty()) show(row_bright_);
  for (char c : row_text_) put(static_cast<std::uint8_t>(c), out);
  show(bright_);
  for (std::size_t i = 0; i < length_; ++i) put(line_buffer_[i], out);
  emit(out);
}

void Console::write_text(std::string_view text) { output(text); }

void Console::write_host_text(std::string_view text) {
  follow_terminal(false);
  std::string& out = scratch_;
  out.clear();
  while (!text.empty()) {
    const auto byte = static_cast<std::uint8_t>(text.front());
    if (!interactive_ && static_cast<unsigned>(byte - 0x20) < 0x5F) {
      // Printable ASCII, a character of its own on a plain stream.
      out.push_back(static_cast<char>(byte));
      text.remove_prefix(1);
      continue;
    }
    if (byte == BELL || byte == BACK || byte == LF || byte == CR) {
      put(byte, out);
      text.remove_prefix(1);
      continue;
    }
    const auto c = text::next_host_char(text);
    put_shown(c->shown, c->columns, out);
    text.remove_prefix(c->length);
  }
  emit(out);
  check_break();
}

void Console::write_char(std::uint8_t byte) {
  const char c = static_cast<char>(byte);
  output(std::string_view(&c, 1));
}

void Console::write_number(std::uint16_t value) {
  char digits[5];
  const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
  output(std::string_view(digits, static_cast<std::size_t>(end - digits)));
}

void Console::end_line() { output("\r\n"); }

void Console::bright_on() {
  if (interactive_ && !bright_) emit(BRIGHT_ON);
  bright_ = true;
}

void Console::bright_off() {
  if (interactive_ && bright_) emit(BRIGHT_OFF);
  bright_ = false;
}

void Console::check_break() {
  if (!host::break_pending()) return;
  host::clear_break();
  terminal_.discard_input();
  std::string out;
  for (std::uint8_t byte : {std::uint8_t{'^'}, std::uint8_t{'C'}, CR, LF}) put(byte, out);
  emit(out);
  flush();
  throw BreakKey{};
}

void Console::echo_erase() {
  --length_;
  std::string out;
  if (column_ > 0 || !interactive_) {
    for (std::uint8_t byte : {BACK, std::uint8_t{' '}, BACK}) put(byte, out);
  } else {
    // The character stands in the last column of the row above: the cursor
    // goes up to it and erases it there.
    out += "\x1b[A";
    append_column(out, width_ - 1);
    out += ERASE_TO_END_OF_LINE;
    column_ = width_ - 1;
    --row_;
  }
  emit(out);
}

void Console::echo_take_over() {
  std::string out;
  put(line_buffer_[length_], out);
  ++length_;
  emit(out);
}

std::string Console::read_line() {
  KeyDecoder keys(terminal_);
  length_ = 0;
  host::take_resize();  // the width is read here in any case
  width_ = terminal_.width();
  column_ = std::min(column_, width_ - 1);
  follow_terminal(false);
  terminal_.begin_line_input();
  struct LeaveLineInput {
    host::Terminal& terminal;
    ~LeaveLineInput() { terminal.end_line_input(); }
  } leave{terminal_};

  for (;;) {
    check_break();  // a break during the last echo, before waiting for a key
    follow_terminal(true);
    flush();
    const Key key = keys.next();
    check_break();
    if (key.kind == Key::END) return finish_line();  // no more input: as with Enter
    if (key.kind == Key::CHARACTER) {
      if (length_ < LINE_LIMIT) {
        line_buffer_[length_++] = key.code;
        held_ = std::max(held_, length_);
        std::string out;
        put(key.code, out);
        emit(out);
      }
      continue;
    }
    if (key.kind != Key::CONTROL) continue;
    switch (key.code) {
      case BACKSPACE:
      case CTRL_S:
        if (length_ > 0) echo_erase();
        break;
      case ESC:
      case CTRL_A:
        while (length_ > 0) echo_erase();
        break;
      case CTRL_D:
        if (length_ < held_) echo_take_over();
        break;
      case CTRL_F:
        while (length_ < held_) echo_take_over();
        break;
      case ENTER:
        return finish_line();
      default:
        break;
    }
  }
}

std::string Console::finish_line() {
  held_ = length_;
  std::string out;
  put(CR, out);
  put(LF, out);
  emit(out);
  check_break();
  return std::string(line_buffer_.begin(), line_buffer_.begin() + static_cast<std::ptrdiff_t>(length_));
}

}  // namespace upgrade::console
