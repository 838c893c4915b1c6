#include "host/windows/console_keys.h"

#include "text/cp437.h"

namespace upgrade::host::windows {
void KeyTranslator::append_character(wchar_t unit, std::string& out) {
  if (unit >= 0xD800 && unit <= 0xDBFF) {
    high_surrogate_ = unit;
    return;
  }
  char32_t c = unit;
  if (unit >= 0xDC00 && unit <= 0xDFFF) {
    if (high_surrogate_ == 0) return;
    c = 0x10000 + ((static_cast<char32_t>(high_surrogate_) - 0xD800) << 10) + (unit - 0xDC00);
  }
  high_surrogate_ = 0;
  text::append_utf8(out, c);
}

void KeyTranslator::translate(const INPUT_RECORD& record, std::string& out) {
  if (record.EventType != KEY_EVENT) return;
  const KEY_EVENT_RECORD& key = record.Event.KeyEvent;
  const wchar_t unit = key.uChar.UnicodeChar;
  // A character typed as Alt and digits on the number pad comes with the
  // release of Alt.
  if (!key.bKeyDown) {
    if (key.wVirtualKeyCode == VK_MENU && unit != 0) append_character(unit, out);
    return;
  }
  // A key without a character (a cursor or function key, Shift alone)
  // sends nothing: the line editor has no use for any of them.
  if (unit == 0) return;
  const WORD repeat = key.wRepeatCount > 0 ? key.wRepeatCount : 1;
  for (WORD i = 0; i < repeat; ++i) append_character(unit, out);
}

}  // namespace upgrade::host::windows
