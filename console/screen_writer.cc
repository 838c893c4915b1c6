#include "console/screen_writer.h"

#include <algorithm>

#include "console/controls.h"
#include "text/cp437.h"

namespace upgrade::console {
namespace {

// The bright emphasis is the terminal's bold rendition (SGR 1, which many
// terminals draw brighter as well); SGR 22 is the normal intensity again.
constexpr std::string_view BRIGHT_ON = "\x1b[1m";
constexpr std::string_view BRIGHT_OFF = "\x1b[22m";
constexpr std::string_view ERASE_TO_END_OF_LINE = "\x1b[K";
constexpr std::string_view ERASE_TO_END_OF_SCREEN = "\x1b[J";

// The cursor to `column` (counted from 0) of its row.
void append_column(std::string& out, int column) {
  out += "\x1b[";
  out += std::to_string(column + 1);
  out += 'G';
}

}  // namespace

ScreenWriter::ScreenWriter(int width) : width_(width) { row_text_.reserve(256); }

bool ScreenWriter::set_width(int width) {
  const bool changed = width != width_;
  width_ = width;
  column_ = std::min(column_, width_ - 1);
  return changed;
}

void ScreenWriter::write(std::string_view text, std::string& out) {
  for (char c : text) {
    const auto byte = static_cast<std::uint8_t>(c);
    put(byte, out);
    if (byte == CR || byte == LF) continue;
    if (byte != BELL) {
      if (row_text_.empty()) row_bright_ = bright_;
      row_text_.push_back(c);
    }
  }
}

void ScreenWriter::write_host(std::string_view text, std::string& out) {
  while (!text.empty()) {
    const auto byte = static_cast<std::uint8_t>(text.front());
    if (is_control(byte)) {
      put(byte, out);
      text.remove_prefix(1);
      continue;
    }
    const auto c = text::next_host_char(text);
    put_shown(c->shown, c->columns, out);
    text.remove_prefix(c->length);
  }
}

void ScreenWriter::put(std::uint8_t byte, std::string& out) {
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

void ScreenWriter::start_row() {
  row_ = 0;
  row_text_.clear();
  row_start_column_ = column_;
}

void ScreenWriter::put_shown(char32_t shown, int columns, std::string& out) {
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

std::string_view ScreenWriter::bright(bool on) {
  if (on == bright_) return {};
  bright_ = on;
  return on ? BRIGHT_ON : BRIGHT_OFF;
}

std::string_view ScreenWriter::rendition_after_stop() const {
  if (!bright_) return {};
  return BRIGHT_ON;
}

void ScreenWriter::erase_back(std::string& out) {
  if (column_ > 0) {
    for (std::uint8_t byte : {BACK, std::uint8_t{' '}, BACK}) put(byte, out);
    return;
  }
  // The character stands in the last column of the row above: the cursor
  // goes up to it and erases it there.
  out += "\x1b[A";
  append_column(out, width_ - 1);
  out += ERASE_TO_END_OF_LINE;
  column_ = width_ - 1;
  --row_;
}

void ScreenWriter::redraw(bool from_first_row, bool rendition_normal, std::span<const std::uint8_t> typed,
                          std::string& out) {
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
  for (const std::uint8_t byte : typed) put(byte, out);
}

}  // namespace upgrade::console
