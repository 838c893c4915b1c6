#include "driver/options.h"

#include <gtest/gtest.h>

#include "console/messages.h"
#include "engine/sqlite_export.h"
#include "tests/message_texts.h"

namespace upgrade::driver {
namespace {

using Request = CommandLine::Request;
using Names = std::vector<std::string>;

TEST(CommandLine, OptionsAndNamesAsGetoptLongTakesThem) {
  struct Case {
    Names arguments;
    Request request;
    std::optional<std::string> target;
    Names names;
  } cases[] = {
      {{}, Request::CONVERT, {}, {}},
      {{"a.dbf", "b.dbf"}, Request::CONVERT, {}, {"a.dbf", "b.dbf"}},
      {{"-t", "out", "a.dbf"}, Request::CONVERT, "out", {"a.dbf"}},
      {{"-tout", "a.dbf"}, Request::CONVERT, "out", {"a.dbf"}},
      {{"--target-directory=out", "a.dbf"}, Request::CONVERT, "out", {"a.dbf"}},
      {{"--target-directory", "out", "a.dbf"}, Request::CONVERT, "out", {"a.dbf"}},
      {{"--target=out", "a.dbf"}, Request::CONVERT, "out", {"a.dbf"}},  // a prefix of its own
      {{"--t", "out"}, Request::CONVERT, "out", {}},
      {{"--target-directory="}, Request::CONVERT, "", {}},  // no directory: the run says so
      // After the names, between them, and the last one counts.
      {{"a.dbf", "-t", "out"}, Request::CONVERT, "out", {"a.dbf"}},
      {{"a", "-t", "one", "b", "-ttwo"}, Request::CONVERT, "two", {"a", "b"}},
      // The directory is the next argument whatever it looks like.
      {{"-t", "--", "a"}, Request::CONVERT, "--", {"a"}},
      {{"-t", "-x"}, Request::CONVERT, "-x", {}},
      // "--" ends the options; "-" and the empty argument are names.
      {{"--", "-A.DB2", "--help", "-t"}, Request::CONVERT, {}, {"-A.DB2", "--help", "-t"}},
      {{"-t", "out", "--", "--", "x"}, Request::CONVERT, "out", {"--", "x"}},
      {{"-", ""}, Request::CONVERT, {}, {"-", ""}},
      {{"./--help"}, Request::CONVERT, {}, {"./--help"}},
      // --help and --version anywhere; the first request decides.
      {{"--help"}, Request::HELP, {}, {}},
      {{"a.dbf", "--version"}, Request::VERSION, {}, {"a.dbf"}},
      {{"--he"}, Request::HELP, {}, {}},
      {{"--h"}, Request::HELP, {}, {}},
      {{"--version"}, Request::VERSION, {}, {}},
      {{"--target-directory=out", "--ver"}, Request::VERSION, "out", {}},
      {{"--v", "--help"}, Request::VERSION, {}, {}},
      {{"--help", "-x"}, Request::HELP, {}, {}},
      {{"-x", "--help"}, Request::WRONG, {}, {}},
  };
  for (const auto& c : cases) {
    const std::string shown = ::testing::PrintToString(c.arguments);
    const CommandLine line = read_command_line(c.arguments);
    EXPECT_EQ(line.request, c.request) << shown;
    EXPECT_EQ(line.target_directory, c.target) << shown;
    EXPECT_EQ(line.names, c.names) << shown;
  }
}

TEST(CommandLine, QuietAndDryRunInEveryForm) {
  struct Case {
    Names arguments;
    bool quiet, dry_run;
    std::optional<std::string> target;
    Names names;
  } cases[] = {
      {{"a"}, false, false, {}, {"a"}},
      {{"-q", "a"}, true, false, {}, {"a"}},
      {{"a", "--quiet"}, true, false, {}, {"a"}},
      {{"-n", "a"}, false, true, {}, {"a"}},
      {{"--dry-run", "a"}, false, true, {}, {"a"}},
      {{"--dry", "a"}, false, true, {}, {"a"}},
      {{"-qn", "a"}, true, true, {}, {"a"}},
      {{"-nqtout", "a"}, true, true, "out", {"a"}},
      {{"-qt", "out", "a"}, true, false, "out", {"a"}},
      {{"-tq", "a"}, false, false, "q", {"a"}},  // the rest of the argument is the directory
      {{"--", "-q"}, false, false, {}, {"-q"}},
  };
  for (const auto& c : cases) {
    const std::string shown = ::testing::PrintToString(c.arguments);
    const CommandLine line = read_command_line(c.arguments);
    EXPECT_EQ(line.request, Request::CONVERT) << shown;
    EXPECT_EQ(line.quiet, c.quiet) << shown;
    EXPECT_EQ(line.dry_run, c.dry_run) << shown;
    EXPECT_EQ(line.target_directory, c.target) << shown;
    EXPECT_EQ(line.names, c.names) << shown;
  }
}

// Abbreviations over option names that share their beginnings, as a
// --verbose beside --version would: one that fits several is refused, the
// full name always wins.
TEST(CommandLine, CsvAnywhere) {
  for (const Names& arguments :
       {Names{"--csv", "a"}, Names{"a", "--csv"}, Names{"--c", "a"}, Names{"--cs", "a"}}) {
    const CommandLine line = read_command_line(arguments);
    EXPECT_EQ(line.request, Request::CONVERT) << ::testing::PrintToString(arguments);
    EXPECT_TRUE(line.csv) << ::testing::PrintToString(arguments);
    EXPECT_EQ(line.names, Names{"a"});
  }
  EXPECT_FALSE(read_command_line({"a"}).csv);
  EXPECT_FALSE(read_command_line({"--", "--csv"}).csv);
}

// --sqlite takes its file as --target-directory takes its directory; with
// --csv it is wrong, and so is it in a build without SQLite.
TEST(CommandLine, SqliteWithItsFile) {
  using Fault = CommandLine::Fault;
  struct Case {
    Names arguments;
    std::optional<std::string> file;
    Fault fault;  // UNKNOWN: none
  } cases[] = {
      {{"--sqlite=db.sqlite", "a"}, "db.sqlite", Fault::UNKNOWN},
      {{"a", "--sqlite", "db.sqlite"}, "db.sqlite", Fault::UNKNOWN},
      {{"--sq=one", "--sqlite=two", "a"}, "two", Fault::UNKNOWN},
      {{"a", "--sqlite"}, {}, Fault::FILE_MISSING},
      {{"--csv", "--sqlite=db", "a"}, {}, Fault::CSV_OR_SQLITE},
  };
  for (const auto& c : cases) {
    const std::string shown = ::testing::PrintToString(c.arguments);
    const CommandLine line = read_command_line(c.arguments);
    if (!engine::sqlite_in_build()) {
      EXPECT_EQ(line.request, Request::WRONG) << shown;
      EXPECT_EQ(line.fault, Fault::NOT_IN_BUILD) << shown;
      EXPECT_EQ(
          wrong_command_line_text(line, console::ENGLISH_MESSAGES).rfind("upgrade_en: not in this build", 0),
          0u);
      continue;
    }
    EXPECT_EQ(line.request, c.fault == Fault::UNKNOWN ? Request::CONVERT : Request::WRONG) << shown;
    EXPECT_EQ(line.fault, c.fault) << shown;
    if (c.fault == Fault::UNKNOWN) {
      EXPECT_EQ(line.sqlite_file, c.file) << shown;
      EXPECT_EQ(line.names, Names{"a"}) << shown;
    }
  }
  if (engine::sqlite_in_build()) {
    EXPECT_EQ(wrong_command_line_text(read_command_line({"--sqlite"}), console::ENGLISH_MESSAGES),
              "upgrade_en: option needs a file: --sqlite\n" +
                  testing::english_text(&console::Messages::MSG_SHORT_USAGE));
    EXPECT_EQ(wrong_command_line_text(read_command_line({"--csv", "--sqlite=x"}), console::ENGLISH_MESSAGES),
              "upgrade_en: --csv or --sqlite, not both: --csv\n" +
                  testing::english_text(&console::Messages::MSG_SHORT_USAGE));
  }
}

TEST(CommandLine, LongOptionAbbreviationsAsGetoptLongMatchesThem) {
  constexpr std::string_view OPTIONS[] = {"verbose", "version", "target", "target-directory", "help"};
  struct Case {
    std::string_view given;
    std::optional<std::size_t> option;  // its index in OPTIONS
  } cases[] = {
      {"version", 1},
      {"verbose", 0},
      {"vers", 1},
      {"verb", 0},
      {"ver", std::nullopt},
      {"v", std::nullopt},
      {"target", 2},
      {"target-", 3},
      {"targ", std::nullopt},
      {"target-directory", 3},
      {"h", 4},
      {"", std::nullopt},
      {"versions", std::nullopt},
      {"x", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(match_long_option(c.given, OPTIONS), c.option) << c.given;
}

TEST(CommandLine, WrongOptionsAreNamedWithTheShortUsage) {
  struct Case {
    Names arguments;
    std::string wrong;
    bool directory_missing;
  } cases[] = {
      {{"-x"}, "-x", false},
      {{"a.dbf", "-T", "out"}, "-T", false},
      {{"-xt", "out"}, "-x", false},
      {{"-qx"}, "-x", false},
      {{"-qt"}, "-t", true},
      {{"--quiet=yes"}, "--quiet=yes", false},
      {{"--target-dir"}, "--target-dir", true},
      {{"a", "-t"}, "-t", true},
      {{"--HELP"}, "--HELP", false},
      {{"--help=yes"}, "--help=yes", false},
      {{"--versions"}, "--versions", false},
      {{"--=out"}, "--=out", false},
      {{"--target-directory-x=out"}, "--target-directory-x=out", false},
      {{"--csv=yes"}, "--csv=yes", false},
  };
  for (const auto& c : cases) {
    const std::string shown = ::testing::PrintToString(c.arguments);
    const CommandLine line = read_command_line(c.arguments);
    EXPECT_EQ(line.request, Request::WRONG) << shown;
    EXPECT_EQ(line.wrong_argument, c.wrong) << shown;
    EXPECT_EQ(line.directory_missing, c.directory_missing) << shown;
    const testing::Message complaint = c.directory_missing ? &console::Messages::MSG_OPTION_NEEDS_DIRECTORY
                                                           : &console::Messages::MSG_INVALID_OPTION;
    EXPECT_EQ(wrong_command_line_text(line, console::ENGLISH_MESSAGES),
              testing::english_text(complaint) + c.wrong + "\n" +
                  testing::english_text(&console::Messages::MSG_SHORT_USAGE))
        << shown;
  }
}

}  // namespace
}  // namespace upgrade::driver
