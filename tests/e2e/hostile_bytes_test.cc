// Bytes from the files and names that a terminal would take as commands are
// shown as code page 437 glyphs; only the four console controls act.
#include <gtest/gtest.h>

#include "tests/e2e/dialogue.h"

namespace upgrade::e2e {
namespace {

// The 24-column table entry for a name (10 glyphs), a type glyph and a length.
std::string entry(const std::string& shown_name, const std::string& type, int length) {
  std::string out = shown_name;
  for (int n = utf8_length(shown_name); n < 10; ++n) out += ' ';
  out += type + "  ";
  if (length < 100) out += ' ';
  if (length < 10) out += ' ';
  return out + std::to_string(length) + "        ";
}

TEST(HostileBytes, EscapeSequencesInNamesShowAsGlyphsAndChangeNothing) {
  const Language& l = english();
  struct Field {
    std::string bytes;
    char type;
    std::string shown;  // name and type as glyphs
    std::string shown_type;
    std::string renamed;  // the output's name
  };
  const std::vector<Field> fields = {
      {"\x1b[31mRED", 'C', "←[31mRED", "C", "__31MRED"},
      {"\x1b]0;title", 'C', "←]0;title", "C", "__0_TITLE"},
      {"\x1b[?1049h", 'C', "←[?1049h", "C", "___1049H"},
      {"\x9b"
       "7m\x9b?5h",
       'C', "¢7m¢?5h", "C", "_7M__5H"},
      {"\x01\x09\x0c\x0e\x0f\x1b\x7f"
       "A\x10\x1f",
       'N', "☺○♀♫☼←⌂A►▼", "N", "_______A__"},
      {"\x1b[1m\x1b[7m", '\x1b', "←[1m←[7m", "←", "__1M__7M"},
      {"\x1b"
       "c\x1b[2J\x1b[H",
       '\x9b', "←c←[2J←[H", "¢", "_C__2J__H"},
  };
  testing::Dbase2Layout layout = sample_database().layout;
  layout.fields.clear();
  for (const Field& f : fields) layout.fields.push_back({.name = f.bytes, .type = f.type, .length = 3});
  const SampleDatabase db = database_with(layout, 1);
  // The file name holds an escape character too, given as its glyph.
  TempDir dir;
  dir.write("←[31m.db2", db.input);

  Session session(dir, {.program = l.program, .arguments = {"←[31m.db2"}});
  const Outcome outcome = session.finish();
  ASSERT_TRUE(outcome.exited && outcome.status == 0) << outcome.describe() << "\n" << session.screen().dump();
  const Screen& screen = session.screen();

  std::vector<std::string> rows(3);
  for (std::size_t i = 0; i < fields.size(); ++i)
    rows[i / 3] += entry(fields[i].shown, fields[i].shown_type, 3);
  EXPECT_EQ(screen.row(1).text(), trimmed(l.title)) << "the banner is still there\n" << screen.dump();
  for (int r = 0; r < 3; ++r) EXPECT_EQ(screen.row(10 + r).text(), trimmed(rows[r])) << screen.dump();
  // Every name holds bytes that dBase III does not take: one notice each,
  // the stored name shown as glyphs, as in the table.
  for (std::size_t i = 0; i < fields.size(); ++i) {
    EXPECT_EQ(screen.row(15 + static_cast<int>(i)).text(),
              "   ....field name changed for dBase III: " + fields[i].shown + " -> " + fields[i].renamed)
        << screen.dump();
  }
  EXPECT_EQ(screen.row(22).text(), trimmed(l.closing("←[31m.db2", "←[31M.DBF"))) << screen.dump();
  EXPECT_EQ(dir.read("←[31M.DBF"), db.expected_output);

  for (int r = 0; r < screen.rows(); ++r) {
    const Line line = screen.row(r);
    for (int c = 0; c < screen.columns(); ++c) {
      ASSERT_TRUE(line.cells[c].plain_colours_and_modes()) << "row " << r << " column " << c + 1;
      if (r >= 10 && r <= 12) {
        ASSERT_FALSE(line.bold(c)) << "row " << r << " column " << c + 1;
      }
    }
  }
  EXPECT_FALSE(screen.alternate_screen());
  EXPECT_FALSE(screen.reverse_video());
  EXPECT_EQ(screen.title(), "");
  EXPECT_EQ(screen.bells(), 0);
  EXPECT_FALSE(screen.pen_bold());
}

struct ControlCase {
  const char* name;
  std::string field_name;
  std::vector<std::string> rows;  // from the first row of the table
  int bells = 0;
};

void PrintTo(const ControlCase& t, std::ostream* out) { *out << t.name; }

class ControlInFieldName : public ::testing::TestWithParam<ControlCase> {};

TEST_P(ControlInFieldName, ActsOnTheScreen) {
  const ControlCase& t = GetParam();
  const Language& l = english();
  testing::Dbase2Layout layout = sample_database().layout;
  layout.fields = {{.name = t.field_name, .type = 'C', .length = 5}};
  const SampleDatabase db = database_with(layout, 1);
  TempDir dir;
  dir.write("CTRL.DB2", db.input);

  Session session(dir, {.program = l.program, .arguments = {"ctrl.db2"}});
  const Outcome outcome = session.finish();
  ASSERT_TRUE(outcome.exited && outcome.status == 0) << outcome.describe();
  for (std::size_t i = 0; i < t.rows.size(); ++i) {
    EXPECT_EQ(session.screen().row(10 + static_cast<int>(i)).text(), t.rows[i]) << session.screen().dump();
  }
  EXPECT_EQ(session.screen().bells(), t.bells);
  EXPECT_EQ(dir.read("CTRL.DBF"), db.expected_output);
}

INSTANTIATE_TEST_SUITE_P(Bytes, ControlInFieldName,
                         ::testing::Values(ControlCase{"Bell",
                                                       "AB\x07"
                                                       "CD",
                                                       {"ABCD     C    5"},
                                                       // In the table and in the notice of
                                                       // the name written otherwise.
                                                       2},
                                           ControlCase{"Backspace",
                                                       "AB\x08"
                                                       "CD",
                                                       {"ACD     C    5"}},
                                           ControlCase{"CarriageReturn",
                                                       "AB\x0d"
                                                       "CD",
                                                       {"CD     C    5"}},
                                           ControlCase{"LineFeed",
                                                       "AB\x0a"
                                                       "CD",
                                                       {"AB", "  CD     C    5"}},
                                           ControlCase{"FormFeedIsAGlyph",
                                                       "AB\x0c"
                                                       "CD",
                                                       {"AB♀CD     C    5"}}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace upgrade::e2e
