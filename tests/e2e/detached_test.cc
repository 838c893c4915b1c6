// Without a controlling terminal the dialogue goes to standard output as
// plain lines where it is redirected, else to standard error, and the name
// is read from standard input.
#include <gtest/gtest.h>

#include "tests/e2e/dialogue.h"

namespace upgrade::e2e {
namespace {

std::vector<std::string> split_lines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
    lines.push_back(text.substr(start, end - start));
  }
  if (start < text.size()) lines.push_back(text.substr(start));
  return lines;
}

class Detached : public ::testing::TestWithParam<Language> {};

TEST_P(Detached, DialogueOnStandardOutputNameFromStandardInput) {
  const Language& l = GetParam();
  TempDir dir;
  const SampleDatabase db = sample_database();
  dir.write("PRICES.DB2", db.input);

  const DetachedRun run = run_detached(dir, l.program, {}, "prices.db2\n");
  ASSERT_TRUE(run.exited && run.status == 0) << run.describe() << "\n" << run.standard_output;
  EXPECT_EQ(run.standard_error, "");
  EXPECT_EQ(run.standard_output.find('\x1b'), std::string::npos) << "no escape sequences";
  EXPECT_EQ(run.standard_output.find('\r'), std::string::npos) << "LF line ends";

  std::vector<std::string> expected = {"", l.title, "(notice)", l.prompt + "prices.db2"};
  for (const std::string& line : sample_report(l)) expected.push_back(line);
  expected.push_back(l.closing("PRICES.DB2", "PRICES.DBF"));
  std::vector<std::string> lines = split_lines(run.standard_output);
  ASSERT_EQ(lines.size(), expected.size()) << run.standard_output;
  EXPECT_NE(lines[2], "");
  lines[2] = "(notice)";
  for (std::size_t i = 0; i < lines.size(); ++i)
    EXPECT_EQ(trimmed(lines[i]), trimmed(expected[i])) << "line " << i;
  EXPECT_TRUE(run.standard_output.ends_with("\n"));
  EXPECT_EQ(dir.read("PRICES.DBF"), db.expected_output);
}

INSTANTIATE_TEST_SUITE_P(BothPrograms, Detached, ::testing::ValuesIn(both_languages()),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace upgrade::e2e
