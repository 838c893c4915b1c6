// Real folders, as they come off old disks: tables named .DBF converted into
// a target directory by the real program without a terminal (the dialogue
// on standard output), the input folders left as they were.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <set>

#include "tests/e2e/dialogue.h"
#include "tests/expected_conversion.h"
#include "tests/message_texts.h"

namespace upgrade::e2e {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

Bytes real_file(const std::string& name) {
  const Bytes bytes = testing::read_bytes(fs::path(UPGRADE_SOURCE_DIR) / "tests/data/realdata" / name);
  EXPECT_FALSE(bytes.empty()) << name;
  return bytes;
}

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
    lines.push_back(trimmed(text.substr(start, end - start)));
  }
  return lines;
}

// Every file below `dir` by its relative path, with its bytes (through a
// link).
std::map<std::string, Bytes> files_below(const fs::path& dir) {
  std::map<std::string, Bytes> files;
  for (const auto& entry : fs::recursive_directory_iterator(dir)) {
    if (!entry.is_directory())
      files[fs::relative(entry.path(), dir).string()] = testing::read_bytes(entry.path());
  }
  return files;
}

// A folder of tables named as they were found: dBase II files named .DBF in
// both letter cases and .db2, a dBase III file named .DBF; and an empty
// folder "out".
void fill_folder(const TempDir& dir) {
  fs::create_directory(dir / "in");
  fs::create_directory(dir / "out");
  dir.write("in/ACG.DBF", real_file("ACG.DB2"));
  dir.write("in/tenant.dbf", real_file("TENANT.DB2"));
  dir.write("in/STORIES.db2", real_file("STORIES.DB2"));
  dir.write("in/OLD3.DBF", testing::expected_dbase3(real_file("EMPBAK1.DB2")));
}

struct FolderCase {
  const char* name;
  std::vector<std::string> arguments;
  int status;
  std::map<std::string, std::string> outputs;  // each new or changed file: the input it converts
  std::vector<std::string> shown;              // lines of the dialogue, in this order among others
  std::function<void(const TempDir&)> setup = {};
  std::string directory = "";             // where the program runs, below the folder
  std::optional<std::string> typed = {};  // the name on standard input
  std::string mode_kept = "";             // a file whose permission bits stay
};

void PrintTo(const FolderCase& c, std::ostream* out) { *out << c.name; }

std::vector<FolderCase> folder_cases() {
  const Language& l = english();
  const std::string converted_acg = trimmed(l.closing("in/ACG.DBF", "out/ACG.DBF"));
  const std::string dbf_refused = trimmed(l.dbf_refused_1 + l.dbf_refused_2);
  const std::string no_directory = trimmed(l.no_target_directory);
  const std::string twice = trimmed(l.written_twice);
  const std::map<std::string, std::string> acg = {{"out/ACG.DBF", "in/ACG.DBF"}};
  return {
      {"ShortOption", {"-t", "out", "in/ACG.DBF"}, 0, acg, {converted_acg}},
      {"ShortOptionJoined", {"-tout", "in/ACG.DBF"}, 0, acg, {converted_acg}},
      {"LongOptionWithEquals", {"--target-directory=out", "in/ACG.DBF"}, 0, acg, {converted_acg}},
      {"LongOptionThenItsDirectory", {"--target-directory", "out", "in/ACG.DBF"}, 0, acg, {converted_acg}},
      {"OptionAfterTheNames", {"in/ACG.DBF", "-t", "out"}, 0, acg, {converted_acg}},
      // As the shell's *.[Dd][Bb]* lists them: the dBase III file refused,
      // the run goes on.
      {"MixedFolderIntoANewFolder",
       {"-t", "new", "in/ACG.DBF", "in/OLD3.DBF", "in/STORIES.db2", "in/tenant.dbf"},
       1,
       {{"new/ACG.DBF", "in/ACG.DBF"},
        {"new/STORIES.DBF", "in/STORIES.db2"},
        {"new/TENANT.DBF", "in/tenant.dbf"}},
       {trimmed(l.closing("in/ACG.DBF", "new/ACG.DBF")), trimmed(l.not_dbase2), l.refused("in/OLD3.DBF"),
        trimmed(l.closing("in/STORIES.db2", "new/STORIES.DBF")),
        trimmed(l.closing("in/tenant.dbf", "new/TENANT.DBF")), "", l.summary(3, 1)},
       [](const TempDir& dir) { fs::create_directory(dir / "new"); }},
      {"ADbfNameInTheCurrentFolder",
       {"-t", "../out", "ACG.DBF"},
       0,
       acg,
       {trimmed(l.closing("ACG.DBF", "../out/ACG.DBF"))},
       {},
       "in"},
      {"TheInputsOwnFolder", {"-t", ".", "ACG.DBF"}, 1, {}, {dbf_refused, l.refused("ACG.DBF")}, {}, "in"},
      {"ALinkInTheDirectoryToTheInput",
       {"-t", "out", "in/ACG.DBF"},
       1,
       {},
       {dbf_refused, l.refused("in/ACG.DBF")},
       [](const TempDir& dir) { fs::create_symlink("../in/ACG.DBF", dir / "out/ACG.DBF"); }},
      {"AHardLinkInTheDirectoryToTheInput",
       {"-t", "out", "in/ACG.DBF"},
       1,
       {},
       {dbf_refused, l.refused("in/ACG.DBF")},
       [](const TempDir& dir) { fs::create_hard_link(dir / "in/ACG.DBF", dir / "out/ACG.DBF"); }},
      // The output is written under exactly its name: a name that differs
      // in letter case only is another file's, even one linked to the input.
      {"AHardLinkToTheInputInAnotherLetterCase",
       {"-t", "out", "in/ACG.DBF"},
       0,
       acg,
       {converted_acg},
       [](const TempDir& dir) { fs::create_hard_link(dir / "in/ACG.DBF", dir / "out/acg.dbf"); }},
      {"AMissingDirectory", {"-t", "missing", "in/ACG.DBF", "in/tenant.dbf"}, 1, {}, {no_directory}},
      {"AnInputBesideItselfInTheInputsFolder",
       {"-t", ".", "x.dbf"},
       0,
       {{"in/X.DBF", "in/x.dbf"}},
       {trimmed(l.closing("x.dbf", "./X.DBF"))},
       [](const TempDir& dir) { dir.write("in/x.dbf", real_file("TENANT.DB2")); },
       "in"},
      {"AFileAsTheDirectory", {"-t", "in/STORIES.db2", "in/ACG.DBF"}, 1, {}, {no_directory}},
      {"AnOldOutputUnderItsName",
       {"-t", "out", "in/ACG.DBF"},
       0,
       acg,
       {converted_acg},
       [](const TempDir& dir) {
         dir.write("out/ACG.DBF", "old");
         fs::permissions(dir / "out/ACG.DBF",
                         fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
       },
       "",
       {},
       "out/ACG.DBF"},
      // An old file whose name differs from the output's in letter case
      // only stays as it was, beside the new output.
      {"AnOldOutputInLowerCase",
       {"-t", "out", "in/ACG.DBF"},
       0,
       acg,
       {converted_acg},
       [](const TempDir& dir) {
         dir.write("out/acg.dbf", "old");
         fs::permissions(dir / "out/acg.dbf",
                         fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
       }},
      {"ANameTypedAtThePrompt",
       {"-t", "out"},
       0,
       acg,
       {l.prompt + "in/acg.dbf", converted_acg},
       {},
       "",
       "in/acg.dbf\n"},
      {"TwoInputsWithOneOutput",
       {"-t", "out", "a/X.DBF", "b/x.dbf"},
       1,
       {{"out/X.DBF", "a/X.DBF"}},
       {trimmed(l.closing("a/X.DBF", "out/X.DBF")), "", twice, l.refused("b/x.dbf"), "", l.summary(1, 1)},
       [](const TempDir& dir) {
         fs::create_directory(dir / "a");
         fs::create_directory(dir / "b");
         dir.write("a/X.DBF", real_file("ACG.DB2"));
         dir.write("b/x.dbf", real_file("TENANT.DB2"));
       }},
      {"AFileNamedTwice",
       {"-t", "out", "in/ACG.DBF", "IN/acg.dbf"},
       1,
       acg,
       {converted_acg, "", twice, l.refused("IN/acg.dbf"), "", l.summary(1, 1)}},
      {"ANameAfterTheEndOfTheOptions",
       {"--", "-A.DB2"},
       0,
       {{"-A.DBF", "-A.DB2"}},
       {trimmed(l.closing("-A.DB2", "-A.DBF"))},
       [](const TempDir& dir) { dir.write("-A.DB2", real_file("STORIES.DB2")); }},
  };
}

class Folders : public ::testing::TestWithParam<FolderCase> {};

TEST_P(Folders, OutputsGoIntoTheTargetDirectoryAndTheInputsStay) {
  const FolderCase& c = GetParam();
  TempDir dir;
  fill_folder(dir);
  if (c.setup) c.setup(dir);
  const std::map<std::string, Bytes> before = files_below(dir.path());
  struct stat kept_before {};
  if (!c.mode_kept.empty()) {
    ASSERT_EQ(::stat((dir / c.mode_kept).c_str(), &kept_before), 0);
  }

  std::vector<std::string> command = {english().program};
  command.insert(command.end(), c.arguments.begin(), c.arguments.end());
  const DetachedRun run = testing::run_detached(dir / c.directory, command, {.input = c.typed});
  ASSERT_TRUE(run.exited) << run.describe();
  // The dialogue follows the standard output.
  EXPECT_EQ(run.status, c.status) << run.standard_output;
  EXPECT_EQ(run.standard_error, "");

  // The lines shown, in order; the count where the case shows it only.
  const std::vector<std::string> lines = lines_of(run.standard_output);
  auto at = lines.begin();
  for (const std::string& line : c.shown) {
    at = std::find(at, lines.end(), line);
    ASSERT_NE(at, lines.end()) << "no line \"" << line << "\" (in order) in\n" << run.standard_output;
  }
  const auto is_count = [](const std::string& line) { return line.starts_with(english().summary_converted); };
  EXPECT_EQ(std::any_of(lines.begin(), lines.end(), is_count),
            std::any_of(c.shown.begin(), c.shown.end(), is_count))
      << run.standard_output;

  // Each output the conversion of its input; every other file as it was.
  std::map<std::string, Bytes> expected = before;
  for (const auto& [output, input] : c.outputs) expected[output] = testing::expected_dbase3(before.at(input));
  EXPECT_EQ(files_below(dir.path()), expected);
  if (!c.mode_kept.empty()) {
    struct stat kept_after {};
    ASSERT_EQ(::stat((dir / c.mode_kept).c_str(), &kept_after), 0);
    EXPECT_EQ(kept_after.st_mode, kept_before.st_mode);
    EXPECT_NE(kept_after.st_ino, kept_before.st_ino) << "replaced whole, not written in place";
  }
}

INSTANTIATE_TEST_SUITE_P(RealFiles, Folders, ::testing::ValuesIn(folder_cases()),
                         [](const auto& info) { return std::string(info.param.name); });

// A wrong option: the short usage on standard error, status 2, nothing
// converted (no dialogue at all).
TEST(FolderOptions, AWrongOptionConvertsNothing) {
  struct Case {
    std::vector<std::string> arguments;
    std::string complaint;
  } cases[] = {
      {{"-x", "in/STORIES.db2"}, testing::english_text(&console::Messages::MSG_INVALID_OPTION) + "-x"},
      {{"in/STORIES.db2", "--target-dir=out", "--bogus"},
       testing::english_text(&console::Messages::MSG_INVALID_OPTION) + "--bogus"},
      {{"in/STORIES.db2", "-t"},
       testing::english_text(&console::Messages::MSG_OPTION_NEEDS_DIRECTORY) + "-t"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.complaint);
    TempDir dir;
    fill_folder(dir);
    const auto before = files_below(dir.path());
    std::vector<std::string> command = {english().program};
    command.insert(command.end(), c.arguments.begin(), c.arguments.end());
    const DetachedRun run = testing::run_detached(dir.path(), command);
    EXPECT_TRUE(run.exited && run.status == 2) << run.describe();
    EXPECT_EQ(run.standard_error,
              c.complaint + "\n" + testing::english_text(&console::Messages::MSG_SHORT_USAGE));
    EXPECT_EQ(run.standard_output, "");
    EXPECT_EQ(files_below(dir.path()), before);
  }
}

// The count below the last file, in the program's language, after a batch
// with a refusal; none after one name.
class FolderSummary : public ::testing::TestWithParam<Language> {};

TEST_P(FolderSummary, CountsAfterSeveralNamesOnly) {
  const Language& l = GetParam();
  TempDir dir;
  fill_folder(dir);
  const DetachedRun batch =
      run_detached(dir, l.program, {"-t", "out", "in/ACG.DBF", "in/OLD3.DBF", "in/tenant.dbf"}, "");
  EXPECT_TRUE(batch.exited && batch.status == 1) << batch.describe();
  std::vector<std::string> lines = lines_of(batch.standard_output);
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(lines.back(), l.summary(2, 1));
  EXPECT_EQ(lines[lines.size() - 2], "");
  EXPECT_EQ(lines[lines.size() - 3], trimmed(l.closing("in/tenant.dbf", "out/TENANT.DBF")));

  const DetachedRun single = run_detached(dir, l.program, {"-t", "out", "in/STORIES.db2"}, "");
  EXPECT_TRUE(single.exited && single.status == 0) << single.describe();
  lines = lines_of(single.standard_output);
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.back(), trimmed(l.closing("in/STORIES.db2", "out/STORIES.DBF")));
}

INSTANTIATE_TEST_SUITE_P(BothPrograms, FolderSummary, ::testing::ValuesIn(both_languages()),
                         [](const auto& info) { return std::string(info.param.name); });

// What a dry run must leave as it was: every entry below a folder with its
// kind, size, bytes, inode and modification and change times.
struct EntryState {
  fs::file_type type;
  Bytes bytes;
  ino_t inode;
  std::int64_t modified_ns, changed_ns;
  bool operator==(const EntryState&) const = default;
};

std::map<std::string, EntryState> states_below(const fs::path& dir) {
  std::map<std::string, EntryState> states;
  for (const auto& entry : fs::recursive_directory_iterator(dir)) {
    struct stat info {};
    EXPECT_EQ(::lstat(entry.path().c_str(), &info), 0) << entry.path();
    const auto ns = [](const timespec& t) { return std::int64_t{t.tv_sec} * 1000000000 + t.tv_nsec; };
    states[fs::relative(entry.path(), dir).string()] = {
        entry.symlink_status().type(), entry.is_regular_file() ? testing::read_bytes(entry.path()) : Bytes{},
        info.st_ino, ns(info.st_mtim), ns(info.st_ctim)};
  }
  return states;
}

// -n: each file read, checked and reported as a run would, its closing line
// ending "checked, nothing written"; nothing below the folder created,
// written or removed, also where an old output stands; the status the run
// gives. -q with it: the refusals and the count only.
TEST(FolderDryRun, ReportsAsARunAndLeavesEveryFileAsItWas) {
  const Language& l = english();
  struct Case {
    const char* name;
    std::vector<std::string> arguments;
    int status;
    std::vector<std::string> shown;  // in this order among the lines
    bool quiet = false;
  } cases[] = {
      {"into a target directory",
       {"-n", "-t", "out", "in/ACG.DBF", "in/OLD3.DBF", "in/STORIES.db2", "in/tenant.dbf", "in/missing.dbf"},
       1,
       {l.checked_closing("in/ACG.DBF", "out/ACG.DBF"), trimmed(l.not_dbase2), l.refused("in/OLD3.DBF"),
        l.checked_closing("in/STORIES.db2", "out/STORIES.DBF"),
        l.checked_closing("in/tenant.dbf", "out/TENANT.DBF"), trimmed(l.not_found),
        l.refused("in/missing.dbf"), "", l.checked_summary(3, 2)}},
      {"beside the inputs, over an old output",
       {"--dry-run", "in/STORIES.db2", "in/ACG.DBF", "in/STORIES.db2"},
       1,
       {l.checked_closing("in/STORIES.db2", "in/STORIES.DBF"), trimmed(l.dbf_elsewhere),
        l.refused("in/ACG.DBF"), trimmed(l.written_twice), l.refused("in/STORIES.db2"), "",
        l.checked_summary(1, 2)}},
      {"quiet",
       {"-qn", "-t", "out", "in/ACG.DBF", "in/OLD3.DBF"},
       1,
       // ACG holds a record marked deleted: its notice and closing line stay.
       {l.deleted + "1", l.checked_closing("in/ACG.DBF", "out/ACG.DBF"), trimmed(l.not_dbase2),
        l.refused("in/OLD3.DBF"), l.checked_summary(1, 1)},
       true},
      {"every file converts",
       {"-n", "-t", "out", "in/ACG.DBF"},
       0,
       {l.checked_closing("in/ACG.DBF", "out/ACG.DBF")}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    fill_folder(dir);
    dir.write("in/STORIES.DBF", "an old output");
    const auto before = states_below(dir.path());
    std::vector<std::string> command = {l.program};
    command.insert(command.end(), c.arguments.begin(), c.arguments.end());
    const DetachedRun run = testing::run_detached(dir.path(), command);
    ASSERT_TRUE(run.exited) << run.describe();
    EXPECT_EQ(run.status, c.status) << run.standard_output;
    EXPECT_EQ(states_below(dir.path()), before) << "something was written";
    const std::vector<std::string> lines = lines_of(run.standard_output);
    if (c.quiet) {
      EXPECT_EQ(lines, c.shown) << run.standard_output;
      continue;
    }
    auto at = lines.begin();
    for (const std::string& line : c.shown) {
      at = std::find(at, lines.end(), line);
      ASSERT_NE(at, lines.end()) << "no line \"" << line << "\" (in order) in\n" << run.standard_output;
    }
  }
}

}  // namespace
}  // namespace upgrade::e2e
