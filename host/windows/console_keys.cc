#include "host/windows/console_keys.h"

#include "text/cp437.h"

namespace upgrade::host::windows {
namespace {

// The sequence an xterm sends for a key that has no character, or nothing.
const char* key_sequence(WORD virtual_key) {
  switch (virtual_key) {
    case VK_UP:
      return "\x1b[A";
    case VK_DOWN:
      return "\x1b[B";
    case VK_RIGHT:
      return "\x1b[C";
    case VK_LEFT:
      return "\x1b[D";
    case VK_HOME:
      return "\x1b[H";
    case VK_END:
      return "\x1b[F";
    case VK_INSERT:
      return "\x1b[2~";
    case VK_DELETE:
      return "\x1b[3~";
    case VK_PRIOR:
      return "\x1b[5~";
    case VK_NEXT:
      return "\x1b[6~";
    case VK_F1:
      return "\x1bOP";
    case VK_F2:
      return "\x1bOQ";
    case VK_F3:
      return "\x1bOR";
    case VK_F4:
      return "\x1bOS";
    case VK_F5:
      return "\x1b[15~";
    case VK_F6:
      return "\x1b[17~";
    case VK_F7:
      return "\x1b[18~";
    case VK_F8:
      return "\x1b[19~";
    case VK_F9:
      return "\x1b[20~";
    case VK_F10:
      return "\x1b[21~";
    case VK_F11:
      return "\x1b[23~";
    case VK_F12:
      return "\x1b[24~";
    default:
      return nullptr;
  }
}

}  // namespace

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
  const WORD repeat = key.wRepeatCount > 0 ? key.wRepeatCount : 1;
  for (WORD i = 0; i < repeat; ++i) {
    if (unit != 0) {
      append_character(unit, out);
    } else if (const char* sequence = key_sequence(key.wVirtualKeyCode)) {
      out += sequence;
    }
  }
}

}  // namespace upgrade::host::windows
