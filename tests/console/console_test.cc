#include "console/console.h"

#include <gtest/gtest.h>

#include "host/break_flag.h"
#include "host/screen_flags.h"
#include "tests/fakes.h"
#include "text/cp437.h"

namespace upgrade::console {
namespace {

using testing::FakeTerminal;

TEST(ConsoleOutput, RulesForEachByte) {
  struct Case {
    std::string text;
    std::string terminal;
  } cases[] = {
      {"AB", "AB"},
      {"\x07", "\a"},
      {"\x08", ""},  // first column: stays
      {"AB\x08", "AB\b"},
      {"AB\r", "AB\r"},
      {"\n", "\n"},               // first column: just down
      {"ABC\n", "ABC\n\x1b[4G"},  // down in the same column
      {"\x1b[31m", "←[31m"},      // ESC shows as its glyph
      {std::string("\x00\x01\x7F\x9B\xC4", 5), " ☺⌂¢─"},
      {"\x84\x8E\x94\xE1", "äÄöß"},
  };
  for (const auto& c : cases) {
    FakeTerminal terminal;
    Console console(terminal);
    console.write_text(c.text);
    console.flush();
    EXPECT_EQ(terminal.output, c.terminal) << c.text;
  }
}

TEST(ConsoleOutput, LastColumnMovesToTheNextRowAtOnce) {
  FakeTerminal terminal(true, 10);
  Console console(terminal);
  console.write_text("0123456789");
  console.end_line();
  console.flush();
  // The line fills the row, so the line end leaves an empty row under it.
  EXPECT_EQ(terminal.output, "0123456789\r\n\r\n");
  terminal.output.clear();
  console.write_text("01234567890");
  console.write_char(0x08);
  console.write_char(0x08);
  console.flush();
  EXPECT_EQ(terminal.output, "0123456789\r\n0\b");
}

TEST(ConsoleOutput, HostTextShowsUtf8AndGlyphsAndWrapsWideCharacters) {
  struct Case {
    const char* name;
    std::string text;
    std::string terminal;  // on a row of 10 columns
  } cases[] = {
      {"UTF-8", "M\xC3\x9CLLER.DB2", "MÜLLER.DB2\r\n"},
      {"Latin-1 and code page 437", "\xDC-\x9A", "▄-Ü"},
      {"escape and C1 controls are glyphs",
       "\x1b[2J\xC2\x9B"
       "1m\x9B",
       "←[2J┬¢1m¢"},
      {"the four console controls act", "AB\x08\x07\rC\n", "AB\b\a\rC\n\x1b[2G"},
      {"wide characters take two columns",
       "\xE6\x97\xA5\xE6\x9C\xAC"
       "123456",
       "日本123456\r\n"},
      {"a wide character that does not fit goes to the next row",
       "123456789\xE6\x97\xA5"
       "A",
       "123456789\r\n日A"},
      {"a wide character in the last two columns",
       "12345678\xE6\x97\xA5"
       "A",
       "12345678日\r\nA"},
      {"combining mark",
       "u\xCC\x88"
       "123456789",
       "u\xCC\x88"
       "123456789\r\n"},
  };
  for (const auto& c : cases) {
    FakeTerminal terminal(true, 10);
    Console console(terminal);
    console.write_host_text(c.text);
    console.flush();
    EXPECT_EQ(terminal.output, c.terminal) << c.name;
  }
  // Without a terminal: text lines, the line end a LF.
  FakeTerminal plain(false);
  Console console(plain);
  console.write_host_text("\xE6\x97\xA5\x1b\xDC\r\n");
  console.flush();
  EXPECT_EQ(plain.output, "日←▄\n");
}

TEST(ConsoleOutput, NumbersAndLineEnds) {
  FakeTerminal terminal;
  Console console(terminal);
  for (std::uint16_t n : {0, 7, 100, 65535}) {
    console.write_number(n);
    console.write_char(' ');
  }
  console.end_line();
  console.flush();
  EXPECT_EQ(terminal.output, "0 7 100 65535 \r\n");
}

TEST(ConsoleOutput, BrightIsBoldAndDoesNotNest) {
  FakeTerminal terminal;
  {
    Console console(terminal);
    console.write_text("a");
    console.bright_on();
    console.bright_on();
    console.write_text("b");
    console.bright_off();
    console.bright_off();
    console.write_text("c");
    console.bright_on();
  }
  // Leaving the console returns the terminal to normal intensity.
  EXPECT_EQ(terminal.output, "a\x1b[1mb\x1b[22mc\x1b[1m\x1b[22m");
}

TEST(ConsoleOutput, PlainStreamGetsTextLinesOnly) {
  FakeTerminal terminal(false);
  Console console(terminal);
  console.bright_on();
  console.write_text(
      "Gr\x94\xE1"
      "e\x1b");
  console.end_line();
  console.bright_off();
  console.flush();
  EXPECT_EQ(terminal.output, "Größe←\n");
}

TEST(ConsoleOutput, PlainStreamShowsEachByteAtEachPlaceAmongPrintableText) {
  // Each byte at each of 16 places in printable text, which a plain stream
  // passes over eight bytes at a time: the text as glyphs, CR dropped, LF,
  // BEL and BS as they are.
  const std::string printable = "ABCDEFGHIJKLMNOPQRSTUVWXYZ ~!@#$";
  for (int byte = 0; byte < 256; ++byte) {
    for (std::size_t place = 0; place < 16; ++place) {
      std::string text = printable;
      text[place] = static_cast<char>(byte);
      std::string expected;
      for (const char c : text) {
        const auto b = static_cast<std::uint8_t>(c);
        if (b == 0x0D) continue;
        if (b == 0x0A || b == 0x07 || b == 0x08) {
          expected.push_back(c);
        } else {
          text::append_utf8(expected, text::cp437_to_unicode(b));
        }
      }
      FakeTerminal terminal(false);
      Console console(terminal);
      console.write_text(text);
      console.flush();
      ASSERT_EQ(terminal.output, expected) << "byte " << byte << " at " << place;
    }
  }
}

TEST(ConsoleBreak, AfterOutputWritesCaretCAndEndsWith255) {
  FakeTerminal terminal;
  Console console(terminal);
  terminal.type("pending keys");
  host::raise_break();
  try {
    console.write_text("text");
    FAIL() << "no exit";
  } catch (const BreakKey&) {
  }
  EXPECT_EQ(terminal.output, "text^C\r\n");
  EXPECT_EQ(terminal.discards, 1);
  EXPECT_FALSE(host::break_pending());
}

TEST(ConsoleOutput, CollectedUntilFlushedAndWrittenOnce) {
  FakeTerminal terminal;
  Console console(terminal);
  for (int i = 0; i < 100; ++i) {
    console.write_text("text ");
    console.write_number(static_cast<std::uint16_t>(i));
    console.end_line();
  }
  EXPECT_TRUE(terminal.writes.empty());
  console.flush();
  console.flush();  // nothing left: no empty write
  ASSERT_EQ(terminal.writes.size(), 1u);
  EXPECT_EQ(terminal.writes[0].substr(0, 9), "text 0\r\nt");
  EXPECT_EQ(terminal.width_queries, 1);  // at the start only
}

TEST(ConsoleOutput, AFullBufferIsWrittenWithoutSplittingACharacter) {
  FakeTerminal terminal;
  Console console(terminal);
  // Each rule character is three bytes of UTF-8.
  for (std::size_t i = 0; i < Console::BUFFER_SIZE; ++i) console.write_char(0xC4);
  console.flush();
  ASSERT_EQ(terminal.writes.size(), 4u);  // 3 * 4096 bytes of characters and the row ends
  std::string all;
  for (const std::string& write : terminal.writes) {
    EXPECT_LE(write.size(), Console::BUFFER_SIZE);
    EXPECT_NE(static_cast<unsigned char>(write.front()) & 0xC0, 0x80) << "a write starts inside a character";
    all += write;
  }
  EXPECT_EQ(all, terminal.output);
}

TEST(ConsoleOutput, WidthIsReadAgainAfterAResizeOnly) {
  FakeTerminal terminal(true, 80);
  Console console(terminal);
  console.write_text("0123456789");
  terminal.set_width(12);
  console.write_text("ab");  // not yet noticed: the old width holds
  host::raise_resize();
  console.write_text("c");  // column 12 is the last of the new width
  console.write_text("d");
  console.flush();
  EXPECT_EQ(terminal.output, "0123456789abc\r\nd");
  EXPECT_EQ(terminal.width_queries, 2);
}

TEST(ConsoleBreak, ShownAfterTheTextBeforeItAndWrittenAtOnce) {
  FakeTerminal terminal;
  Console console(terminal);
  console.write_text("before ");
  host::raise_break();
  EXPECT_THROW(console.write_text("text"), BreakKey);
  EXPECT_EQ(terminal.writes, std::vector<std::string>{"before text^C\r\n"});
}

// Runs read_line over the typed bytes; returns the line and what was echoed.
std::pair<std::string, std::string> edit(std::string_view typed, Console* reuse = nullptr,
                                         FakeTerminal* terminal_of_reuse = nullptr) {
  FakeTerminal own(true, 200);
  FakeTerminal& terminal = terminal_of_reuse ? *terminal_of_reuse : own;
  Console own_console(terminal);
  Console& console = reuse ? *reuse : own_console;
  terminal.output.clear();
  terminal.type(typed);
  std::string line = console.read_line();
  console.flush();
  return {line, terminal.output};
}

TEST(LineEditor, Keys) {
  struct Case {
    std::string typed;
    std::string line;
    std::string echo;
  } cases[] = {
      {"abc\r", "abc", "abc\r\n"},
      {"abc\n", "abc", "abc\r\n"},
      {"ab\x7F"
       "c\r",
       "ac", "ab\b \bc\r\n"},
      {"ab\x08\x08\x08x\r", "x", "ab\b \b\b \bx\r\n"},
      {"ab\x13\r", "a", "ab\b \b\r\n"},
      {"abc\x1b"
       "d\r",
       "d", "abc\b \b\b \b\b \bd\r\n"},  // lone Esc: Esc followed by d
      {"abc\x01\r", "", "abc\b \b\b \b\b \b\r\n"},
      {"\x08\x1b\r", "", "\r\n"},  // nothing to erase
      {"a\x1a\x03\x02\x09"
       "b\r",
       "ab", "ab\r\n"},                                     // ignored controls
      {"a\x1b[A\x1b[15~\x1bOP\x1b[[Ab\r", "ab", "ab\r\n"},  // cursor and function keys
      {"\xC3\xA4\xE2\x82\xAC!\r", "\x84!", "ä!\r\n"},       // UTF-8; the euro has no byte
      {"\xC3(\r", "(", "(\r\n"},                            // broken UTF-8 is dropped
      {"ab", "ab", "ab\r\n"},                               // input ends: as with Enter
  };
  for (const auto& c : cases) {
    const auto [line, echo] = edit(c.typed);
    EXPECT_EQ(line, c.line) << c.typed;
    EXPECT_EQ(echo, c.echo) << c.typed;
  }
}

TEST(LineEditor, At126CharactersFurtherKeysAreDropped) {
  const std::string full(126, 'x');
  auto [line, echo] = edit(full + "yz\r");
  EXPECT_EQ(line, full);
  EXPECT_EQ(echo, full + "\r\n");
  std::tie(line, echo) = edit(full + "y\x08z\r");
  EXPECT_EQ(line, full.substr(0, 125) + "z");
}

TEST(LineEditor, CtrlDAndCtrlFTakeOverThePreviousLine) {
  FakeTerminal terminal;
  Console console(terminal);
  EXPECT_EQ(edit("prices.db2\r", &console, &terminal).first, "prices.db2");
  auto [line, echo] = edit("\x06\r", &console, &terminal);
  EXPECT_EQ(line, "prices.db2");
  EXPECT_EQ(echo, "prices.db2\r\n");
  EXPECT_EQ(edit("\x04\x04X\x06\r", &console, &terminal).first, "prXces.db2");
  // Characters taken back in this call can be taken over again.
  EXPECT_EQ(edit("abc\x08\x08\x04\r", &console, &terminal).first, "ab");
  // The template is the line typed at the previous call.
  EXPECT_EQ(edit("a\r", &console, &terminal).first, "a");
  EXPECT_EQ(edit("\x06\x06\r", &console, &terminal).first, "a");
}

// At the first column of a wrapped row, an erase goes up to the last column
// of the row above; a take-over wraps down as typing does.
TEST(LineEditor, ErasesAndTakesOverAcrossWrappedRows) {
  const std::string UP_TO_LAST_AND_ERASE = "\x1b[A\x1b[10G\x1b[K";
  const std::string BACK = "\b \b";
  struct Case {
    const char* name;
    std::string previous;  // a line typed at an earlier prompt
    std::string typed;
    std::string line;
    std::string echo;  // after the prompt "P> " on a screen of 10 columns
  } cases[] = {
      {"Backspace at the first column", "", "abcdefg\x7fx\r", "abcdefx",
       "abcdefg\r\n" + UP_TO_LAST_AND_ERASE + "x\r\n\r\n"},
      {"Ctrl-S twice across the boundary", "", "abcdefgh\x13\x13\r", "abcdef",
       "abcdefg\r\nh" + BACK + UP_TO_LAST_AND_ERASE + "\r\n"},
      {"Esc over three rows", "", std::string(20, 'a') + "\x1b\r", "",
       std::string(7, 'a') + "\r\n" + std::string(10, 'a') + "\r\n" + std::string(3, 'a') + BACK + BACK +
           BACK + UP_TO_LAST_AND_ERASE + BACK + BACK + BACK + BACK + BACK + BACK + BACK + BACK + BACK +
           UP_TO_LAST_AND_ERASE + BACK + BACK + BACK + BACK + BACK + BACK + "\r\n"},
      {"Ctrl-A from the first column", "", "abcdefg\x01\r", "",
       "abcdefg\r\n" + UP_TO_LAST_AND_ERASE + BACK + BACK + BACK + BACK + BACK + BACK + "\r\n"},
      {"Ctrl-F wraps down", "abcdefghij", "\x06\r", "abcdefghij", "abcdefg\r\nhij\r\n"},
      {"Ctrl-D after an erase across the boundary", "", "abcdefgh\x7f\x7f\x04\x04\r", "abcdefgh",
       "abcdefg\r\nh" + BACK + UP_TO_LAST_AND_ERASE + "g\r\nh\r\n"},
  };
  for (const auto& c : cases) {
    FakeTerminal terminal(true, 10);
    Console console(terminal);
    if (!c.previous.empty()) {
      terminal.type(c.previous + "\r");
      console.read_line();
    }
    console.write_text("P> ");
    console.flush();
    terminal.output.clear();
    terminal.type(c.typed);
    EXPECT_EQ(console.read_line(), c.line) << c.name;
    console.flush();
    EXPECT_EQ(terminal.output, c.echo) << c.name;
  }
}

TEST(LineEditor, AResizeDrawsThePromptAndTheLineAgainAtTheNewWidth) {
  FakeTerminal terminal(true, 10);
  Console console(terminal);
  console.write_text("P> ");
  console.bright_on();
  terminal.type("abcdefghijk");  // "P> abcdefg" and "hijk"
  terminal.queue(host::Terminal::INTERRUPTED);
  terminal.type("\x7f\x7f\r");
  int reads = 0;
  terminal.on_read = [&] {
    if (++reads == 12) {
      terminal.set_width(6);
      host::raise_resize();
    }
  };
  console.flush();
  terminal.output.clear();
  EXPECT_EQ(console.read_line(), "abcdefghi");
  console.flush();
  // From the first row of the prompt: up one row, erase to the end of the
  // screen, the prompt in its rendition, the line bright at 6 columns, then
  // the erases at that width.
  EXPECT_EQ(terminal.output,
            "abcdefg\r\nhijk"
            "\x1b[1A\r\x1b[J\x1b[22mP> \x1b[1mabc\r\ndefghi\r\njk"
            "\b \b\b \b\r\n");
  // One query at the start, one before the line input, one after the resize.
  EXPECT_EQ(terminal.width_queries, 3);
}

TEST(LineEditor, AfterAStopTheLineIsDrawnAgainOnTheCursorsRow) {
  FakeTerminal terminal(true, 10);
  Console console(terminal);
  console.write_text("P> ");
  console.bright_on();
  terminal.type("abcdefghi");
  terminal.queue(host::Terminal::INTERRUPTED);
  terminal.type("\x1b\r");
  int reads = 0;
  terminal.on_read = [&] {
    if (++reads == 10) host::raise_resume();
  };
  console.flush();
  terminal.output.clear();
  EXPECT_EQ(console.read_line(), "");
  console.flush();
  // The stop left the normal rendition and others may have written: the
  // line starts again at the first column of the cursor's row.
  const std::string back = "\b \b";
  EXPECT_EQ(terminal.output,
            "abcdefg\r\nhi"
            "\r\x1b[JP> \x1b[1mabcdefg\r\nhi" +
                back + back + "\x1b[A\x1b[10G\x1b[K" + back + back + back + back + back + back + "\r\n");
  EXPECT_EQ(terminal.width_queries, 2);
}

TEST(LineEditor, OneWritePerKeyBeforeEachWait) {
  FakeTerminal terminal;
  Console console(terminal);
  console.write_text("P> ");
  terminal.type("ab\x01\r");
  std::vector<std::string> seen;  // what the terminal had got at each key wait
  terminal.on_read = [&] { seen.push_back(terminal.output); };
  console.read_line();
  console.flush();
  EXPECT_EQ(seen, (std::vector<std::string>{"P> ", "P> a", "P> ab", "P> ab\b \b\b \b"}));
  EXPECT_EQ(terminal.writes, (std::vector<std::string>{"P> ", "a", "b", "\b \b\b \b", "\r\n"}));
}

TEST(LineEditor, RawModeOnlyWhileEditing) {
  FakeTerminal terminal;
  Console console(terminal);
  terminal.on_read = [&] { EXPECT_TRUE(terminal.raw); };
  terminal.type("a\r");
  console.read_line();
  EXPECT_FALSE(terminal.raw);
  EXPECT_EQ(terminal.raw_entries, 1);
}

TEST(LineEditor, BreakEndsTheLineWithCaretC) {
  FakeTerminal terminal;
  Console console(terminal);
  terminal.type("ab");
  terminal.queue(host::Terminal::INTERRUPTED);
  terminal.type("cd\r");
  int reads = 0;
  terminal.on_read = [&] {
    if (++reads == 3) host::raise_break();
  };
  try {
    console.read_line();
    FAIL() << "no exit";
  } catch (const BreakKey&) {
  }
  EXPECT_EQ(terminal.output, "ab^C\r\n");
  EXPECT_FALSE(terminal.raw);
}

TEST(LineEditor, InterruptWithoutBreakGoesOn) {
  FakeTerminal terminal;
  Console console(terminal);
  terminal.type("a");
  terminal.queue(host::Terminal::INTERRUPTED);
  terminal.type("b\r");
  EXPECT_EQ(console.read_line(), "ab");
}

}  // namespace
}  // namespace upgrade::console
