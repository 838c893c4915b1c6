// Every name a file can have on this host finds that file, from the command
// line and, where the line editor can type it, at the prompt: the file is
// converted, the output lands beside it under the upper-cased name with the
// other bytes kept, and the screen shows both names as the user knows them.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <set>

#include "tests/e2e/dialogue.h"

namespace upgrade::e2e {
namespace {

namespace fs = std::filesystem;

struct NameCase {
  const char* name;
  std::string input;     // as stored on disk, below the session's directory
  std::string argument;  // as given on the command line
  std::string typed;     // as typed at the prompt (UTF-8 keys); empty where the editor cannot type it
  std::string output;    // as stored on disk
  // In the closing line of a run with `argument`, as the screen shows them:
  // the folders as given, the last components as on disk.
  std::string shown_input, shown_output;
  std::function<void(const TempDir&)> setup = [](const TempDir&) {};
};

void PrintTo(const NameCase& c, std::ostream* out) { *out << c.name; }

std::string repeat(char c, std::size_t n) { return std::string(n, c); }

// 12 directories of 249 bytes and a 5-byte file name: 3005 bytes.
std::string deep(const std::string& file) {
  std::string path;
  for (int i = 0; i < 12; ++i) path += repeat(static_cast<char>('a' + i), 249) + "/";
  return path + file;
}
std::string upper(std::string text) {
  for (char& c : text) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 0x20);
  }
  return text;
}

const std::string EURO = "\xE2\x82\xAC";
const std::string LONG_DIRECTORY = repeat('d', 150);
const std::string LONG_FILE = repeat('n', 140);

const NameCase CASES[] = {
    {"Latin1", "M\xDCLLER.DB2", "M\xDCLLER.DB2", "m\xE2\x96\x84ller.db2", "M\xDCLLER.DBF", "M▄LLER.DB2",
     "M▄LLER.DBF"},
    {"CodePage437Bytes", "M\x9ALLER.DB2", "M\x9ALLER.DB2", "m\xC3\x9Cller.db2", "M\x9ALLER.DBF", "MÜLLER.DB2",
     "MÜLLER.DBF"},
    {"Utf8Umlauts", "m\xC3\xBCller.db2", "m\xC3\xBCller.db2", "m\xC3\xBCller.db2", "M\xC3\xBCLLER.DBF",
     "müller.db2", "MüLLER.DBF"},
    {"EuroSign", EURO + "uro.db2", EURO + "uro.db2", "", EURO + "URO.DBF", "€uro.db2", "€URO.DBF"},
    // The editor takes no control characters, so only DEL (as its glyph) can be typed.
    {"EscapeAndDelete", "\x1B[31m\x7F.db2", "\x1B[31m\x7F.db2", "", "\x1B[31M\x7F.DBF", "←[31m⌂.db2",
     "←[31M⌂.DBF"},
    {"Delete", "a\x7F.db2", "a\x7F.db2", "a⌂.db2", "A\x7F.DBF", "a⌂.db2", "A⌂.DBF"},
    {"Space", "Old Files/LEDGER.DB2", "Old Files/LEDGER.DB2", "old files/ledger.db2", "Old Files/LEDGER.DBF",
     "Old Files/LEDGER.DB2", "Old Files/LEDGER.DBF"},
    {"Path300Bytes", LONG_DIRECTORY + "/" + LONG_FILE + ".db2", LONG_DIRECTORY + "/" + LONG_FILE + ".db2", "",
     LONG_DIRECTORY + "/" + upper(LONG_FILE) + ".DBF", LONG_DIRECTORY + "/" + LONG_FILE + ".db2",
     LONG_DIRECTORY + "/" + upper(LONG_FILE) + ".DBF"},
    {"Path3000Bytes", deep("x.db2"), deep("x.db2"), "", deep("X.DBF"), deep("x.db2"), deep("X.DBF")},
    {"TwinInAnotherLetterCase", "acg.DB2", "acg.DB2", "acg.DB2", "ACG.DBF", "acg.DB2", "ACG.DBF",
     [](const TempDir& d) { d.write("ACG.DB2", sample_database(5).input); }},
    {"SymlinkedDirectory", "real/data.db2", "link/data.db2", "link/data.db2", "real/DATA.DBF",
     "link/data.db2", "link/DATA.DBF",
     [](const TempDir& d) { fs::create_directory_symlink("real", d / "Link"); }},
    {"WideCharacters", "\xE6\x97\xA5\xE6\x9C\xAC.db2", "\xE6\x97\xA5\xE6\x9C\xAC.db2", "",
     "\xE6\x97\xA5\xE6\x9C\xAC.DBF", "日本.db2", "日本.DBF"},
    {"WideCharacterAtTheRowEnd", repeat('a', 79) + "\xE6\x97\xA5.db2", repeat('a', 79) + "\xE6\x97\xA5.db2",
     "", repeat('A', 79) + "\xE6\x97\xA5.DBF", repeat('a', 79) + "日.db2", repeat('A', 79) + "日.DBF"},
};

// Every path below `dir`, links not followed.
std::set<std::string> listing(const fs::path& dir) {
  std::set<std::string> names;
  for (const auto& entry : fs::recursive_directory_iterator(dir)) {
    names.insert(fs::relative(entry.path(), dir));
  }
  return names;
}

// The closing line on the screen, from the row after the header size on: its
// rows joined give `expected`, and each row but the last is filled to the
// last column, or to the one before where a wide character goes on to the
// next row, so the program's column count agrees with the terminal's.
void expect_closing(const Screen& screen, const Language& l, const std::string& expected) {
  const std::vector<Line> lines = screen.transcript();
  const std::string header_size = sample_report(l).back();
  std::size_t first = 0;
  while (first < lines.size() && lines[first].text() != header_size) ++first;
  ASSERT_LT(first, lines.size()) << screen.dump();
  ++first;
  std::size_t end = first;
  while (end < lines.size() && !lines[end].text().empty()) ++end;
  std::string joined;
  for (std::size_t i = first; i < end; ++i) {
    joined += lines[i].text();
    if (i + 1 < end) {
      const int length = lines[i].length();
      const bool wide_next = lines[i + 1].cells.size() > 1 && lines[i + 1].cells[1].text.empty();
      EXPECT_TRUE(length == screen.columns() || (length == screen.columns() - 1 && wide_next))
          << "row " << i - first << " of the closing line ends at column " << length << "\n"
          << screen.dump();
    }
  }
  EXPECT_EQ(joined, trimmed(expected)) << screen.dump();
}

std::vector<NameCase> typeable_cases() {
  std::vector<NameCase> out;
  for (const NameCase& c : CASES) {
    if (!c.typed.empty()) out.push_back(c);
  }
  return out;
}

class Names : public ::testing::TestWithParam<NameCase> {
 protected:
  // Puts the input (and what the case adds) into `dir`; returns the listing
  // that the run should leave: the same, plus the output.
  std::set<std::string> prepare(const TempDir& dir, const SampleDatabase& db) {
    const NameCase& c = GetParam();
    fs::create_directories((dir / c.input).parent_path());
    dir.write(c.input, db.input);
    c.setup(dir);
    std::set<std::string> expected = listing(dir.path());
    expected.insert(c.output);
    return expected;
  }
};

class NamesFromTheCommandLine : public Names {};
class NamesTypedAtThePrompt : public Names {};

TEST_P(NamesFromTheCommandLine, AreConvertedBesideThemselves) {
  const NameCase& c = GetParam();
  const Language& l = english();
  const SampleDatabase db = sample_database();
  TempDir dir;
  const std::set<std::string> expected = prepare(dir, db);

  Session session(dir, {.program = l.program, .arguments = {c.argument}});
  const Outcome outcome = session.finish();
  ASSERT_TRUE(outcome.exited && outcome.status == 0) << outcome.describe() << "\n" << session.screen().dump();
  EXPECT_EQ(dir.read(c.output), db.expected_output);
  EXPECT_EQ(listing(dir.path()), expected);
  expect_closing(session.screen(), l, l.closing(c.shown_input, c.shown_output));
}

TEST_P(NamesTypedAtThePrompt, AreConvertedBesideThemselves) {
  const NameCase& c = GetParam();
  const Language& l = english();
  const SampleDatabase db = sample_database();
  TempDir dir;
  const std::set<std::string> expected = prepare(dir, db);

  Session session(dir, {.program = l.program});
  ASSERT_TRUE(session.wait_for_prompt(l.prompt)) << session.screen().dump();
  session.type(c.typed + "\r");
  const Outcome outcome = session.finish();
  ASSERT_TRUE(outcome.exited && outcome.status == 0) << outcome.describe() << "\n" << session.screen().dump();
  EXPECT_EQ(session.count_lines_starting(l.prompt + c.typed), 1) << session.screen().dump();
  EXPECT_EQ(dir.read(c.output), db.expected_output);
  EXPECT_EQ(listing(dir.path()), expected);
  // The folders as typed.
  const auto as_typed = [&](const std::string& shown) {
    return c.typed.substr(0, c.typed.rfind('/') + 1) + shown.substr(shown.rfind('/') + 1);
  };
  expect_closing(session.screen(), l, l.closing(as_typed(c.shown_input), as_typed(c.shown_output)));
}

INSTANTIATE_TEST_SUITE_P(OnARealDirectory, NamesFromTheCommandLine, ::testing::ValuesIn(CASES),
                         [](const auto& info) { return std::string(info.param.name); });
// The line editor takes code page 437 characters from 0x20 up, at most 126.
INSTANTIATE_TEST_SUITE_P(OnARealDirectory, NamesTypedAtThePrompt, ::testing::ValuesIn(typeable_cases()),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace upgrade::e2e
