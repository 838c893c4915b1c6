// Console key events turned into terminal bytes, and those bytes through the
// line editor's key decoder: each key the editor acts on must reach it as it
// does from a terminal.
// The editor's keys come before <windows.h>, which defines DELETE as a
// macro.
// clang-format off
#include "console/keys.h"
#include "host/windows/console_keys.h"
// clang-format on

#include <gtest/gtest.h>

#include "tests/fakes.h"

namespace upgrade::host::windows {
namespace {

INPUT_RECORD key(wchar_t unit, WORD virtual_key = 0, bool down = true, WORD repeat = 1) {
  INPUT_RECORD record{};
  record.EventType = KEY_EVENT;
  record.Event.KeyEvent.bKeyDown = down;
  record.Event.KeyEvent.wRepeatCount = repeat;
  record.Event.KeyEvent.wVirtualKeyCode = virtual_key;
  record.Event.KeyEvent.uChar.UnicodeChar = unit;
  return record;
}

TEST(KeyTranslator, Bytes) {
  INPUT_RECORD mouse{};
  mouse.EventType = MOUSE_EVENT;
  struct Case {
    const char* what;
    std::vector<INPUT_RECORD> records;
    std::string bytes;
  } cases[] = {
      {"letter", {key(L'a', 'A')}, "a"},
      {"key release sends nothing", {key(L'a', 'A', false)}, ""},
      {"held key repeats", {key(L'x', 'X', true, 3)}, "xxx"},
      {"umlaut as UTF-8", {key(L'\u00E4')}, "\xC3\xA4"},
      {"box drawing as UTF-8", {key(L'\u2500')}, "\xE2\x94\x80"},
      {"surrogate pair joined", {key(0xD83D), key(0xDE00)}, "\xF0\x9F\x98\x80"},
      {"lone low surrogate dropped", {key(0xDE00)}, ""},
      {"Enter", {key(L'\r', VK_RETURN)}, "\r"},
      {"Backspace", {key(L'\b', VK_BACK)}, "\b"},
      {"Ctrl-A", {key(0x01, 'A')}, "\x01"},
      {"Esc", {key(0x1B, VK_ESCAPE)}, "\x1b"},
      // Keys without a character, which the editor ignores, send nothing.
      {"cursor up", {key(0, VK_UP)}, ""},
      {"cursor left", {key(0, VK_LEFT)}, ""},
      {"Delete", {key(0, VK_DELETE)}, ""},
      {"F1", {key(0, VK_F1)}, ""},
      {"F10", {key(0, VK_F10)}, ""},
      {"F12", {key(0, VK_F12)}, ""},
      {"Shift alone", {key(0, VK_SHIFT)}, ""},
      {"Alt and number pad: the character comes with the release of Alt",
       {key(0, VK_MENU), key(L'\u00FC', VK_MENU, false)},
       "\xC3\xBC"},
      {"mouse", {mouse}, ""},
  };
  for (const auto& c : cases) {
    KeyTranslator translator;
    std::string out;
    for (const auto& record : c.records) translator.translate(record, out);
    EXPECT_EQ(out, c.bytes) << c.what;
  }
}

TEST(KeyTranslator, KeysReachTheEditorAsFromATerminal) {
  using console::Key;
  struct Case {
    const char* what;
    INPUT_RECORD record;
    Key::Kind kind;
    std::uint8_t code;
  } cases[] = {
      {"umlaut", key(L'\u00E4'), Key::CHARACTER, 0x84},
      {"letter", key(L'q', 'Q'), Key::CHARACTER, 'q'},
      {"Backspace", key(L'\b', VK_BACK), Key::CONTROL, console::BACKSPACE},
      {"Enter", key(L'\r', VK_RETURN), Key::CONTROL, console::ENTER},
      {"Ctrl-S", key(0x13, 'S'), Key::CONTROL, console::CTRL_S},
      {"a character outside code page 437", key(L'\u20AC'), Key::IGNORED, 0},
  };
  for (const auto& c : cases) {
    KeyTranslator translator;
    std::string bytes;
    translator.translate(c.record, bytes);
    testing::FakeTerminal terminal;
    terminal.type(bytes + "z");  // what follows must still arrive on its own
    console::KeyDecoder decoder(terminal);
    const Key first = decoder.next();
    EXPECT_EQ(first.kind, c.kind) << c.what;
    if (c.kind != Key::IGNORED) {
      EXPECT_EQ(first.code, c.code) << c.what;
    }
    const Key next = decoder.next();
    EXPECT_EQ(next.kind, Key::CHARACTER) << c.what;
    EXPECT_EQ(next.code, 'z') << c.what;
  }
}

}  // namespace
}  // namespace upgrade::host::windows
