// Text that fills a row to its last column: the cursor leaves the row at
// once, so the line end that follows leaves an empty row.
#include <gtest/gtest.h>

#include <algorithm>

#include "tests/e2e/dialogue.h"

namespace upgrade::e2e {
namespace {

TEST(LastColumn, ANameEndingInTheLastColumnLeavesAnEmptyRow) {
  const Language& l = english();
  TempDir dir;
  Session session(dir, {.program = l.program, .columns = 40});
  ASSERT_TRUE(session.wait_for_prompt(l.prompt)) << session.screen().dump();
  session.type("abcdefg\r");  // 33 + 7 = 40 columns
  ASSERT_TRUE(session.wait_for_prompt(l.prompt, 2)) << session.screen().dump();
  session.type("\x03");
  const Outcome outcome = session.finish();
  EXPECT_TRUE(outcome.exited && outcome.status == 255) << outcome.describe();

  const std::vector<std::string> lines = texts(session.screen().transcript());
  const auto prompt = std::find(lines.begin(), lines.end(), l.prompt + "abcdefg");
  ASSERT_NE(prompt, lines.end()) << session.screen().dump();
  ASSERT_GE(lines.end() - prompt, 4);
  EXPECT_EQ(prompt[1], "");
  EXPECT_EQ(prompt[2], l.not_found);
  EXPECT_EQ(prompt[3], l.prompt + "^C");
}

TEST(LastColumn, TheFieldTableOnA72ColumnTerminal) {
  const Language& l = english();
  testing::Dbase2Layout layout = sample_database().layout;
  layout.fields.pop_back();  // three fields: one full row
  const SampleDatabase db = database_with(layout, 2);
  TempDir dir;
  dir.write("PRICES.DB2", db.input);

  Session session(dir, {.program = l.program, .arguments = {"prices.db2"}, .columns = 72});
  const Outcome outcome = session.finish();
  ASSERT_TRUE(outcome.exited && outcome.status == 0) << outcome.describe();

  std::string rule;
  for (int i = 0; i < 72; ++i) rule += "─";
  const std::string heading = l.field_heading + l.field_heading + l.field_heading;
  const std::vector<std::string> expected = {
      l.last_update + "7.3.1988",
      l.record_count + "2",
      l.record_length + "130" + l.bytes,
      "",
      l.fields_title,
      heading.substr(0, 72),  // the heading is 78 wide and runs on
      "",                     // its last 6 columns, blanks
      rule,
      "",  // the rule fills the row
      "NAME      C   20        city      C    9        AMOUNT    N  100",
      "",  // so does the row of three entries
      "",  // the blank line under the table
      l.header_size + "129" + l.bytes,
      trimmed(l.closing("PRICES.DB2", "PRICES.DBF")),
  };
  const Screen& screen = session.screen();
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(screen.row(3 + static_cast<int>(i)).text(), trimmed(expected[i])) << "row " << 3 + i << "\n"
                                                                                << screen.dump();
  }
  EXPECT_EQ(screen.cursor(), std::make_pair(3 + static_cast<int>(expected.size()), 0));
  EXPECT_EQ(dir.read("PRICES.DBF"), db.expected_output);
}

}  // namespace
}  // namespace upgrade::e2e
