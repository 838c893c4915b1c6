// Key events of the Windows console as the bytes a terminal would send for
// them, which the line editor's key decoder already reads: characters as
// UTF-8, control keys as their control codes. Cursor and function keys, which
// a terminal sends as escape sequences that the editor ignores, send nothing.
#pragma once

#include <windows.h>

#include <string>

namespace upgrade::host::windows {

class KeyTranslator {
 public:
  // Appends the bytes of one input record; nothing for records that are not
  // key presses and for keys without a character (cursor and function keys,
  // Shift, Ctrl, Alt alone).
  void translate(const INPUT_RECORD& record, std::string& out);

 private:
  void append_character(wchar_t unit, std::string& out);
  wchar_t high_surrogate_ = 0;  // the first half of a character beyond U+FFFF
};

}  // namespace upgrade::host::windows
