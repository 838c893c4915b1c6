// A completed conversion as the user sees it, in both programs.
#include <gtest/gtest.h>

#include <algorithm>

#include "tests/e2e/dialogue.h"
#include "tests/expected_conversion.h"

namespace upgrade::e2e {
namespace {

constexpr int VALUE_COLUMN = 33;  // column 34, where the typed name and the values begin

class Conversion : public ::testing::TestWithParam<Language> {};

TEST_P(Conversion, ShowsBannerReportAndTableAndWritesTheFile) {
  const Language& l = GetParam();
  TempDir dir;
  const SampleDatabase db = sample_database();
  dir.write("PRICES.DB2", db.input);

  Session session(dir, {.program = l.program, .arguments = {"prices.db2"}});
  const Outcome outcome = session.finish();
  ASSERT_TRUE(outcome.exited && outcome.status == 0) << outcome.describe() << "\n" << session.screen().dump();

  const Screen& screen = session.screen();
  std::vector<std::string> expected = {"", trimmed(l.title)};
  const std::vector<std::string> report = sample_report(l);
  EXPECT_NE(screen.row(2).text(), "") << "the notice line";
  for (int r = 0; r < 2; ++r) EXPECT_EQ(screen.row(r).text(), expected[r]) << "row " << r;
  for (std::size_t i = 0; i < report.size(); ++i) {
    EXPECT_EQ(screen.row(3 + static_cast<int>(i)).text(), report[i]) << "row " << 3 + i;
  }
  const int closing_row = 3 + static_cast<int>(report.size());
  EXPECT_EQ(screen.row(closing_row).text(), trimmed(l.closing("PRICES.DB2", "PRICES.DBF")));
  EXPECT_EQ(screen.cursor(), std::make_pair(closing_row + 1, 0));
  EXPECT_EQ(screen.row(closing_row + 1).text(), "");

  // The four values (with " Bytes") are bold from column 34 to their end;
  // labels and every other row are in the normal rendition.
  const std::vector<int> value_rows = {3, 4, 5, closing_row - 1};
  for (int r = 0; r < closing_row + 1; ++r) {
    const Line line = screen.row(r);
    const bool value_row = std::find(value_rows.begin(), value_rows.end(), r) != value_rows.end();
    for (int c = 0; c < line.length(); ++c) {
      const bool want_bold = value_row && c >= VALUE_COLUMN;
      EXPECT_EQ(line.bold(c), want_bold)
          << "row " << r << " column " << c + 1 << " '" << line.cells[c].text << "'";
    }
    if (value_row) {
      EXPECT_GT(line.length(), VALUE_COLUMN) << "row " << r;
    }
  }
  EXPECT_FALSE(screen.pen_bold());

  EXPECT_EQ(dir.read("PRICES.DBF"), db.expected_output);
  EXPECT_EQ(dir.read("PRICES.DB2"), db.input);
  EXPECT_EQ(dir.names(), (std::vector<std::string>{"PRICES.DB2", "PRICES.DBF"}));
}

INSTANTIATE_TEST_SUITE_P(BothPrograms, Conversion, ::testing::ValuesIn(both_languages()),
                         [](const auto& info) { return std::string(info.param.name); });

// A damaged table: a stale count, a record length of 0 and an odd flag
// byte. Each notice stands on its line with its number bold; the report
// keeps the header's words; the conversion completes.
TEST_P(Conversion, DamagedTableShowsWhatWasMended) {
  const Language& l = GetParam();
  TempDir dir;
  SampleDatabase db = sample_database(3);  // records of the fields' width: 138 bytes
  db.input[1] = 1;                         // counted: 1
  db.input[6] = db.input[7] = 0;           // the record length word
  db.input[521] = 'x';                     // the first record's flag
  dir.write("PRICES.DB2", db.input);

  Session session(dir, {.program = l.program, .arguments = {"prices.db2"}});
  const Outcome outcome = session.finish();
  ASSERT_TRUE(outcome.exited && outcome.status == 0) << outcome.describe() << "\n" << session.screen().dump();

  const Screen& screen = session.screen();
  const std::vector<std::string> expected = {l.record_count + "1", l.record_length + "0" + l.bytes,
                                             l.length_used + "138", l.more_records + "3", ""};
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(screen.row(4 + static_cast<int>(i)).text(), trimmed(expected[i])) << screen.dump();
  }
  const int header_size_row = 15;
  EXPECT_EQ(screen.row(header_size_row).text(), trimmed(l.header_size + "161" + l.bytes)) << screen.dump();
  EXPECT_EQ(screen.row(header_size_row + 1).text(), trimmed(l.flags_mended + "1")) << screen.dump();
  EXPECT_EQ(screen.row(header_size_row + 2).text(), trimmed(l.closing("PRICES.DB2", "PRICES.DBF")));
  // The numbers are bold, the texts before them are not.
  for (const int row : {6, 7, header_size_row + 1}) {
    const Line line = screen.row(row);
    const int number_at = line.length() - (row == 6 ? 3 : 1);
    for (int c = 0; c < line.length(); ++c)
      EXPECT_EQ(line.bold(c), c >= number_at) << "row " << row << " column " << c + 1;
  }
  const std::vector<std::uint8_t> output = dir.read("PRICES.DBF");
  EXPECT_EQ(output, testing::expected_dbase3(db.input));
  EXPECT_EQ(output[4], 3);
  EXPECT_EQ(output[161], ' ');
}

// Lines of plain text, without their LF.
std::vector<std::string> plain_lines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
    lines.push_back(trimmed(text.substr(start, end - start)));
  }
  return lines;
}

// Every row of the screen, as the terminal shows them, the empty ones left
// out.
std::vector<std::string> shown_rows(const Screen& screen) {
  std::vector<std::string> rows;
  for (int r = 0; r < screen.rows(); ++r) {
    if (!screen.row(r).text().empty()) rows.push_back(screen.row(r).text());
  }
  return rows;
}

// At a terminal, standard output redirected to a file, through a pipe, or
// with standard error beside it: the dialogue follows standard output as
// plain lines, in order, and the terminal shows only the prompt where a name
// must be typed.
TEST(Redirection, StandardOutputRedirectedHoldsTheWholeDialogue) {
  const Language& l = english();
  const SampleDatabase db = sample_database();
  struct Case {
    const char* name;
    std::string command;  // for /bin/sh -c, the program as $0
    bool typed;           // the name typed at the prompt
  } cases[] = {
      {"into a file", "exec \"$0\" prices.db2 >log", false},
      {"into a file with standard error", "exec \"$0\" prices.db2 >log 2>&1", false},
      {"through a pipe", "\"$0\" prices.db2 | cat >log", false},
      {"a name typed, into a file", "exec \"$0\" >log", true},
      {"a name typed, through a pipe", "\"$0\" | cat >log", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    dir.write("PRICES.DB2", db.input);
    Session session(dir, {.program = "/bin/sh", .arguments = {"-c", c.command, l.program}});
    if (c.typed) {
      // The line is the terminal driver's to edit: no raw mode to wait for;
      // the prompt is written when the key is awaited.
      ASSERT_TRUE(session.wait_for_text(trimmed(l.prompt))) << session.screen().dump();
      session.type("prices.db2\r");
    }
    const Outcome outcome = session.finish();
    ASSERT_TRUE(outcome.exited && outcome.status == 0) << outcome.describe();
    EXPECT_EQ(dir.read("PRICES.DBF"), db.expected_output);

    const std::vector<std::uint8_t> bytes = dir.read("log");
    const std::string log(bytes.begin(), bytes.end());
    EXPECT_EQ(log.find('\x1b'), std::string::npos) << "no escape sequences";
    std::vector<std::string> expected = {"", trimmed(l.title), "(notice)"};
    if (c.typed) expected.push_back(l.prompt + "prices.db2");
    for (const std::string& line : sample_report(l)) expected.push_back(line);
    expected.push_back(trimmed(l.closing("PRICES.DB2", "PRICES.DBF")));
    std::vector<std::string> lines = plain_lines(log);
    ASSERT_EQ(lines.size(), expected.size()) << log;
    lines[2] = "(notice)";
    EXPECT_EQ(lines, expected) << log;

    const std::vector<std::string> rows = shown_rows(session.screen());
    if (c.typed) {
      EXPECT_EQ(rows, std::vector<std::string>{l.prompt + "prices.db2"}) << session.screen().dump();
    } else {
      EXPECT_TRUE(rows.empty()) << session.screen().dump();
    }
  }
}

TEST(Redirection, StandardInputFromAFileLeavesThePromptOnTheKeyboard) {
  const Language& l = english();
  TempDir dir;
  const SampleDatabase db = sample_database();
  dir.write("PRICES.DB2", db.input);
  // Were the name read from here, the program would look for MISSING.DB2.
  dir.write("keys.txt", "missing.db2\r\nmissing.db2\n");

  Session session(dir, {.program = l.program, .stdin_from = dir / "keys.txt"});
  ASSERT_TRUE(session.wait_for_prompt(l.prompt)) << session.screen().dump();
  session.type("prices.db2\r");
  const Outcome outcome = session.finish();
  ASSERT_TRUE(outcome.exited && outcome.status == 0) << outcome.describe() << "\n" << session.screen().dump();
  EXPECT_EQ(session.count_lines_starting(trimmed(l.not_found)), 0);
  EXPECT_TRUE(session.last_line_starting(trimmed(l.closing("PRICES.DB2", "PRICES.DBF"))));
  EXPECT_EQ(dir.read("PRICES.DBF"), db.expected_output);
}

// An empty name names the standard input; the output is then called DBF.
TEST(Redirection, AnEmptyNameReadsTheDatabaseFromStandardInput) {
  const Language& l = english();
  TempDir dir;
  const SampleDatabase db = sample_database();
  dir.write("input.bin", db.input);

  Session session(dir, {.program = l.program, .stdin_from = dir / "input.bin"});
  ASSERT_TRUE(session.wait_for_prompt(l.prompt)) << session.screen().dump();
  session.type("\r");
  const Outcome outcome = session.finish();
  ASSERT_TRUE(outcome.exited && outcome.status == 0) << outcome.describe() << "\n" << session.screen().dump();
  EXPECT_TRUE(session.last_line_starting(trimmed(l.closing("", "DBF")))) << session.screen().dump();
  EXPECT_EQ(dir.read("DBF"), db.expected_output);
  EXPECT_EQ(dir.read("input.bin"), db.input);
}

// Closed standard streams, in every combination, take no file's place: the
// output is the dBase III file, and the dialogue stays on the screen unless
// standard output (then the null device) was closed.
TEST(Redirection, ClosedStandardStreamsLeaveTheOutputWhole) {
  const Language& l = english();
  const SampleDatabase db = sample_database();
  for (int closed = 1; closed < 8; ++closed) {
    std::string redirections;
    if (closed & 1) redirections += " <&-";
    if (closed & 2) redirections += " >&-";
    if (closed & 4) redirections += " 2>&-";
    SCOPED_TRACE("closed:" + redirections);
    TempDir dir;
    dir.write("PRICES.DB2", db.input);
    const std::string command = "exec \"$0\" prices.db2" + redirections;
    Session session(dir, {.program = "/bin/sh", .arguments = {"-c", command, l.program}});
    const Outcome outcome = session.finish();
    ASSERT_TRUE(outcome.exited && outcome.status == 0) << outcome.describe() << "\n"
                                                       << session.screen().dump();
    // With all three closed, nothing holds the terminal between the exec
    // and the program's open of /dev/tty, and the test may stop reading it.
    if ((closed & 2) != 0) {
      EXPECT_TRUE(shown_rows(session.screen()).empty()) << session.screen().dump();
    } else {
      EXPECT_EQ(session.screen().row(14).text(), trimmed(l.closing("PRICES.DB2", "PRICES.DBF")));
    }
    EXPECT_EQ(dir.read("PRICES.DBF"), db.expected_output);
    EXPECT_EQ(dir.names(), (std::vector<std::string>{"PRICES.DB2", "PRICES.DBF"}));
  }
}

}  // namespace
}  // namespace upgrade::e2e
