// The wildcards of the Windows programs over folders given as lists; built
// and run on every host.
#include "host/windows/wildcards.h"

#include <gtest/gtest.h>

#include <map>

namespace upgrade::host::windows {
namespace {

TEST(Wildcards, PatternsMatchInAnyLetterCase) {
  struct Case {
    std::string pattern, name;
    bool matches;
  } cases[] = {
      {"*.DBF", "ACCOUNTS.DBF", true},
      {"*.DBF", "accounts.dbf", true},
      {"*.dbf", "Mixed.DbF", true},
      {"*.DBF", "A.DBFX", false},  // as a short 8.3 name would let it
      {"*.DBF", "A.DB2", false},
      {"*.DBF", ".DBF", true},
      {"*", "anything", true},
      {"*", "", true},
      {"?.DBF", "A.DBF", true},
      {"?.DBF", "AB.DBF", false},
      {"?.DBF", ".DBF", false},
      {"A*B*C", "AxxBxxC", true},
      {"A*B*C", "AxxCxxB", false},
      {"*B", "ABAB", true},
      {"**", "x", true},
      // Letters beyond ASCII, and a character of several bytes for one ?.
      {"M\xC3\xBC*", "M\xC3\x9CLLER.DBF", true},                        // ü, Ü
      {"?LLER.DBF", "\xC3\x9CLLER.DBF", true},                          // Ü is one character
      {"\xD0\xB4*", "\xD0\x94\xD0\x90\xD0\x9D\xD0\x9D\xD0\xAB", true},  // Cyrillic д, Д
      {"\xC5\x81*",
       "\xC5\x82\xC3\xB3"
       "d\xC5\xBA.dbf",
       true},  // Ł, ł
      {"\xC3\xA4*", "a.dbf", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(matches_pattern(c.pattern, {}, c.name), c.matches) << c.pattern << " " << c.name;
  }
}

TEST(Wildcards, QuotedWildcardsStandForThemselves) {
  // "*".DBF: the first byte is quoted.
  EXPECT_TRUE(matches_pattern("*.DBF", {true, false, false, false, false}, "*.dbf"));
  EXPECT_FALSE(matches_pattern("*.DBF", {true, false, false, false, false}, "A.DBF"));
}

// A folder tree by folder, as FindFirstFileW would list its files.
std::optional<std::vector<std::string>> listed(const std::string& folder) {
  static const std::map<std::string, std::vector<std::string>> folders = {
      {".", {"tenant.dbf", "ACG.DBF", "STORIES.db2", "b.DBF", "notes.txt", "A.DBFX"}},
      {"C:", {"X.DBF"}},
      {"old\\", {"Y.DBF", "z.dbf"}},
      {"Old Files/", {"LEDGER.DBF"}},
      {"D:\\data\\", {"P.DBF"}},
  };
  const auto found = folders.find(folder);
  if (found == folders.end()) return std::nullopt;
  return found->second;
}

CommandArgument unquoted(const std::string& text) { return {text, std::vector<bool>(text.size(), false)}; }

TEST(Wildcards, ArgumentsExpandToTheSortedMatchesOfTheirFolder) {
  struct Case {
    std::string command_line;
    std::vector<std::string> arguments;
  } cases[] = {
      {"*.DBF", {"ACG.DBF", "b.DBF", "tenant.dbf"}},
      {"*.dbf", {"ACG.DBF", "b.DBF", "tenant.dbf"}},
      {"-t out *.DB?", {"-t", "out", "ACG.DBF", "b.DBF", "STORIES.db2", "tenant.dbf"}},
      {"old\\*.DBF", {"old\\Y.DBF", "old\\z.dbf"}},
      {"C:*", {"C:X.DBF"}},
      {"D:\\data\\?.dbf", {"D:\\data\\P.DBF"}},
      {"\"Old Files\"/*.DBF", {"Old Files/LEDGER.DBF"}},  // the folder quoted, the pattern not
      // As written: a quoted pattern, one matching nothing, one in a folder
      // that cannot be listed, a wildcard in a folder's name.
      {"\"*.DBF\"", {"*.DBF"}},
      {"*.XYZ", {"*.XYZ"}},
      {"missing\\*.DBF", {"missing\\*.DBF"}},
      {"o*\\Y.DBF", {"o*\\Y.DBF"}},
      {"ACG.DBF notes.txt", {"ACG.DBF", "notes.txt"}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(expand_wildcards(split_command_line(c.command_line), listed), c.arguments) << c.command_line;
  }
}

TEST(Wildcards, NamesSortInAnyLetterCaseThenByTheirBytes) {
  const auto list = [](const std::string&) {
    return std::optional<std::vector<std::string>>({"b.dbf", "A.DBF", "a.dbf", "C.DBF"});
  };
  EXPECT_EQ(expand_wildcards({unquoted("*")}, list),
            (std::vector<std::string>{"A.DBF", "a.dbf", "b.dbf", "C.DBF"}));
}

}  // namespace
}  // namespace upgrade::host::windows
