// The console's output to a terminal that the user watches: where the cursor
// stands (column and row), the wrap at the last column, the emphasis, and the
// text of the row so far, which is drawn again in front of a typed line after
// a resize or a stop. It makes terminal bytes; the console hands them over.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace upgrade::console {

class ScreenWriter {
 public:
  // At the cursor as it stands, in the normal rendition, on rows `width`
  // columns wide.
  explicit ScreenWriter(int width);

  // The width as read again; the cursor stays within it. Returns whether it
  // changed.
  bool set_width(int width);

  // Text at the cursor, appended to `out` as terminal bytes; what is not a
  // row's end is kept as the row's text.
  void write(std::string_view text, std::string& out);
  // Text in the host's bytes: valid UTF-8 characters as themselves, wide
  // ones over two columns, every other byte as its glyph; BEL, BS, LF and CR
  // act as in write.
  void write_host(std::string_view text, std::string& out);
  // One byte through the output rules (a typed character's echo, say).
  void put(std::uint8_t byte, std::string& out);

  // Sets the emphasis; returns the escape sequence that switches to it, or
  // nothing when it is already in force.
  std::string_view bright(bool on);
  // The escape sequence that sets the emphasis again after a stop, which
  // left the terminal in its normal rendition; nothing without emphasis.
  std::string_view rendition_after_stop() const;

  // Erases the character before the cursor, also one in the last column of
  // the row above.
  void erase_back(std::string& out);
  // Draws the row's text (the prompt) and then `typed` again, from the first
  // row they took (`from_first_row`) or from the cursor's row (after a stop,
  // when others may have written meanwhile); `rendition_normal` when the
  // terminal is in its normal rendition now.
  void redraw(bool from_first_row, bool rendition_normal, std::span<const std::uint8_t> typed,
              std::string& out);

 private:
  // A CR or LF has started a row: the text before a typed line begins anew.
  void start_row();
  // One character drawn over `columns` cells (0 to 2), with the wrap.
  void put_shown(char32_t shown, int columns, std::string& out);

  bool bright_ = false;
  int column_ = 0;  // the cursor's column, counted from 0
  int row_ = 0;     // rows the cursor stands below the first row of row_text_
  int width_;
  // What was written since the last CR or LF, to draw it again in front of
  // the typed line: its bytes, where it began and in which rendition.
  std::string row_text_;
  int row_start_column_ = 0;
  bool row_bright_ = false;
};

}  // namespace upgrade::console
