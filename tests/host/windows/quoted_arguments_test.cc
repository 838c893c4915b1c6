// The Windows command line split into arguments; built and run on every host.
#include "host/windows/quoted_arguments.h"

#include <gtest/gtest.h>

namespace upgrade::host::windows {
namespace {

// Outside quotes, control bytes such as NUL, 0x01 and tab separate arguments just as a space does.
// Quote marks are dropped and may open in mid-argument, an unclosed one runs to the end of the
// line, and an empty pair yields no argument.
TEST(SplitQuotedArguments, Table) {
  struct Case {
    std::string line;
    std::vector<std::string> arguments;
  } cases[] = {
      {"", {}},
      {"  \t ", {}},
      {"prices.db2 other", {"prices.db2", "other"}},
      {"  a.db2   b.db2 c", {"a.db2", "b.db2", "c"}},
      {"a\tb", {"a", "b"}},
      {std::string("x\0y", 3), {"x", "y"}},
      {"\x01name\x1F", {"name"}},
      {"/sw:\xE4", {"/sw:\xE4"}},
      {"\"my prices.db2\" other", {"my prices.db2", "other"}},
      {"C:\\\"Old Data\"\\prices.db2", {"C:\\Old Data\\prices.db2"}},
      {"\"unclosed name", {"unclosed name"}},
      {"\"\" prices.db2", {"prices.db2"}},
      {"\"tab\tinside\"", {"tab\tinside"}},
      {"\\\\server\\share\\A.DB2", {"\\\\server\\share\\A.DB2"}},
      {"\xE4\"\xFC\"", {"\xE4\xFC"}},
  };
  for (const auto& c : cases) EXPECT_EQ(split_quoted_arguments(c.line), c.arguments) << c.line;
}

TEST(SplitCommandLine, MarksTheBytesThatWereQuoted) {
  // Unescaped, the line reads a\"*".d*  "x y": the backslash stays as text and does not escape the
  // quote after it.
  const std::vector<CommandArgument> arguments = split_command_line("a\\\"*\".d*  \"x y\"");
  ASSERT_EQ(arguments.size(), 2u);
  EXPECT_EQ(arguments[0].text, "a\\*.d*");
  // One flag for each byte of the text, none for the dropped quote marks: the * at index 2 was
  // quoted, the one at index 5 was not.
  EXPECT_EQ(arguments[0].quoted, (std::vector<bool>{false, false, true, false, false, false}));
  EXPECT_EQ(arguments[1].text, "x y");
  EXPECT_EQ(arguments[1].quoted, (std::vector<bool>{true, true, true}));
}

}  // namespace
}  // namespace upgrade::host::windows
