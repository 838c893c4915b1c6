// Names and files the program refuses: the message, exit status 1, and the
// files left as they were.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <map>

#include "tests/e2e/dialogue.h"

namespace upgrade::e2e {
namespace {

using Files = std::map<std::string, std::vector<std::uint8_t>>;

std::vector<std::uint8_t> bytes(std::string_view text) { return {text.begin(), text.end()}; }

// `files` and `prepare` may be left out; the test checks `prepare` before calling it. `message` is
// a function because the language is combined with the case only later.
struct RefusalCase {
  const char* name;
  std::string argument;
  Files files;                                                       // written before the run
  std::function<void(const TempDir&)> prepare;                       // links and modes
  std::function<std::vector<std::string>(const Language&)> message;  // the rows after the banner
};

// GoogleTest finds this by argument type and prints the case name instead of the bytes of the
// struct.
void PrintTo(const RefusalCase& t, std::ostream* out) { *out << t.name; }

std::vector<RefusalCase> refusal_cases() {
  const std::vector<std::uint8_t> input = sample_database().input;
  std::vector<std::uint8_t> no_terminator = input;
  // Overwrites offsets 8, 24, 40 and so on, among them 8 + 32 * 16 = 520, the last byte of a
  // 521-byte header, so no terminator is left at any of these places.
  for (std::size_t place = 8; place < no_terminator.size(); place += 16) no_terminator[place] = 'A';
  // An earlier output renamed back: a dBase III file.
  const std::vector<std::uint8_t> dbase3 = sample_database().expected_output;
  // Arguments are lower case and files upper case, so on a case-sensitive file system the header
  // cases also need the name to be converted. HeaderShorterThan521Bytes keeps 520 bytes, one too
  // few. An output file with "earlier contents" shows that the refusal comes before the output is
  // truncated.
  return {
      {.name = "NotFound",
       .argument = "missing.db2",
       .message = [](const Language& l) { return std::vector<std::string>{l.not_found}; }},
      {.name = "DbfExtension",
       .argument = "old.dbf",
       .files = {{"OLD.DBF", input}},
       .message =
           [](const Language& l) {
             return std::vector<std::string>{l.dbf_refused_1 + l.dbf_refused_2, l.dbf_refused_3,
                                             l.dbf_elsewhere};
           }},
      {.name = "OutputNameLinksToTheInput",
       .argument = "data.db2",
       .files = {{"DATA.DB2", input}},
       .prepare = [](const TempDir& dir) { ASSERT_EQ(::symlink("DATA.DB2", (dir / "DATA.DBF").c_str()), 0); },
       .message =
           [](const Language& l) {
             // Writing DATA.DBF would follow the link into the input, so the refusal is the same
             // as for a .dbf argument.
             return std::vector<std::string>{l.dbf_refused_1 + l.dbf_refused_2, l.dbf_refused_3,
                                             l.dbf_elsewhere};
           }},
      {.name = "OutputNameIsAHardLinkToTheInput",
       .argument = "data.db2",
       .files = {{"DATA.DB2", input}},
       .prepare =
           [](const TempDir& dir) {
             // Here no link can be followed or seen in the name: the two entries are equal only in
             // device and inode.
             ASSERT_EQ(::link((dir / "DATA.DB2").c_str(), (dir / "DATA.DBF").c_str()), 0);
           },
       .message =
           [](const Language& l) {
             return std::vector<std::string>{l.dbf_refused_1 + l.dbf_refused_2, l.dbf_refused_3,
                                             l.dbf_elsewhere};
           }},
      {.name = "ReadOnlyOutput",
       .argument = "ro.db2",
       .files = {{"RO.DB2", input}, {"RO.DBF", bytes("earlier contents")}},
       .prepare = [](const TempDir& dir) { ASSERT_EQ(::chmod((dir / "RO.DBF").c_str(), 0444), 0); },
       .message = [](const Language& l) { return std::vector<std::string>{l.cannot_create}; }},
      {.name = "HeaderShorterThan521Bytes",
       .argument = "short.db2",
       .files = {{"SHORT.DB2", std::vector<std::uint8_t>(input.begin(), input.begin() + 520)},
                 {"SHORT.DBF", bytes("earlier contents")}},
       .message = [](const Language& l) { return std::vector<std::string>{l.header_incomplete}; }},
      {.name = "HeaderWithoutTerminator",
       .argument = "open.db2",
       .files = {{"OPEN.DB2", no_terminator}},
       .message = [](const Language& l) { return std::vector<std::string>{l.header_incomplete}; }},
      {.name = "DbaseIIIFile",
       .argument = "again.db2",
       .files = {{"AGAIN.DB2", dbase3}, {"AGAIN.DBF", bytes("earlier contents")}},
       .message = [](const Language& l) { return std::vector<std::string>{l.not_dbase2}; }},
      {.name = "EmptyFile",
       .argument = "empty.db2",
       .files = {{"EMPTY.DB2", {}}},
       .message = [](const Language& l) { return std::vector<std::string>{l.header_incomplete}; }},
  };
}

class Refusal : public ::testing::TestWithParam<std::tuple<Language, RefusalCase>> {};

TEST_P(Refusal, ShowsItsMessageAndLeavesTheFiles) {
  const auto& [l, t] = GetParam();
  TempDir dir;
  // Files come first because `prepare` links to them or takes away write permission. The names are
  // listed after it, so that its links count as present before the run.
  for (const auto& [name, content] : t.files) dir.write(name, content);
  if (t.prepare) t.prepare(dir);
  const std::vector<std::string> names_before = dir.names();

  Session session(dir, {.program = l.program, .arguments = {t.argument}});
  // finish has read the output to its end, so the checks below see the final screen.
  const Outcome outcome = session.finish();
  EXPECT_TRUE(outcome.exited && outcome.status == 1) << outcome.describe();

  const Screen& screen = session.screen();
  EXPECT_EQ(screen.row(1).text(), trimmed(l.title));
  // The message, then the name as given.
  std::vector<std::string> message = t.message(l);
  // The name is expected as typed, in lower case, whatever the file on disk is called.
  message.push_back(l.refused(t.argument));
  for (std::size_t i = 0; i < message.size(); ++i) {
    EXPECT_EQ(screen.row(3 + static_cast<int>(i)).text(), trimmed(message[i])) << screen.dump();
  }
  // One message row plus the name makes 2 rows; the extension refusal has 3 plus the name, 4 in
  // all, and is the only one to get here.
  if (message.size() > 2) {
    // The two parts of the extension refusal make one line of 54 characters.
    EXPECT_EQ(screen.row(3).length(), 54);
  }
  // The cursor stands at the start of the row after the message: row 3 + 2 = 5, or 3 + 4 = 7 for
  // the extension refusal. Further output would move it.
  EXPECT_EQ(screen.cursor(), std::make_pair(3 + static_cast<int>(message.size()), 0)) << screen.dump();
  for (int r = 0; r < screen.rows(); ++r) {
    // ASSERT stops at the first bold cell; EXPECT could report each of the 25 * 80 = 2000 cells.
    for (int c = 0; c < screen.columns(); ++c) ASSERT_FALSE(screen.row(r).bold(c)) << r << "," << c;
  }

  // Equal lists mean that no output or temporary file was left behind and none was removed.
  EXPECT_EQ(dir.names(), names_before);
  for (const auto& [name, content] : t.files) EXPECT_EQ(dir.read(name), content) << name;
}

INSTANTIATE_TEST_SUITE_P(Cases, Refusal,
                         ::testing::Combine(::testing::ValuesIn(both_languages()),
                                            ::testing::ValuesIn(refusal_cases())),
                         [](const auto& info) {
                           // Joins language and case into one test name with an underscore, as
                           // GoogleTest accepts only letters, digits and underscores there and
                           // needs each name to be unique.
                           return std::string(std::get<0>(info.param).name) + "_" +
                                  std::get<1>(info.param).name;
                         });

}  // namespace
}  // namespace upgrade::e2e
