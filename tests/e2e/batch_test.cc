// Many names in one run, on a real directory of real dBase II files: one
// banner, then each file as a run of it alone shows and converts it, with an
// empty line between two files, and a line that counts them; refusals go on
// with the next name, a break ends the run where a run of that file alone
// would end.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <csignal>
#include <set>
#include <thread>

#include "tests/e2e/dialogue.h"
#include "tests/expected_conversion.h"

namespace upgrade::e2e {
namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes real_file(const std::string& name) {
  const Bytes bytes =
      testing::read_bytes(std::filesystem::path(UPGRADE_SOURCE_DIR) / "tests/data/realdata" / name);
  EXPECT_FALSE(bytes.empty()) << name;
  return bytes;
}

// Each name on disk and the real file it holds.
using Folder = std::vector<std::pair<std::string, std::string>>;

void fill(const TempDir& dir, const Folder& folder) {
  for (const auto& [name, source] : folder) {
    Bytes bytes = real_file(source);
    if (name == "SHORT.DB2") bytes.resize(300);  // an incomplete header
    dir.write(name, bytes);
  }
}

// The transcript of a run, without its trailing empty row (the cursor's).
std::vector<std::string> transcript_of(const Session& session) {
  std::vector<std::string> lines = texts(session.screen().transcript());
  if (!lines.empty() && lines.back().empty()) lines.pop_back();
  return lines;
}

struct BatchCase {
  const char* name;
  Folder folder;
  std::vector<std::string> arguments;
  int status;
  std::vector<std::pair<std::string, std::string>> outputs;  // output name, the file it converts
  // The arguments whose output the run has written already: refused, where
  // a run of their own would convert them.
  std::set<std::size_t> written_before = {};
};

void PrintTo(const BatchCase& c, std::ostream* out) { *out << c.name; }

std::vector<BatchCase> batch_cases() {
  const Folder three = {{"ACG.DB2", "ACG.DB2"}, {"TENANT.DB2", "TENANT.DB2"}, {"STORIES.DB2", "STORIES.DB2"}};
  return {
      {"AllGood",
       three,
       {"acg.db2", "TENANT.DB2", "Stories.db2"},
       0,
       {{"ACG.DBF", "ACG.DB2"}, {"TENANT.DBF", "TENANT.DB2"}, {"STORIES.DBF", "STORIES.DB2"}}},
      {"OneNotFoundInTheMiddle",
       three,
       {"acg.db2", "missing.db2", "stories.db2"},
       1,
       {{"ACG.DBF", "ACG.DB2"}, {"STORIES.DBF", "STORIES.DB2"}}},
      {"ADbfNameAmongThem",
       {{"ACG.DB2", "ACG.DB2"}, {"EMPBAK1.DBF", "EMPBAK1.DB2"}, {"TENANT.DB2", "TENANT.DB2"}},
       {"acg.db2", "empbak1.dbf", "tenant.db2"},
       1,
       {{"ACG.DBF", "ACG.DB2"}, {"TENANT.DBF", "TENANT.DB2"}}},
      {"AnIncompleteHeader",
       {{"ACG.DB2", "ACG.DB2"}, {"SHORT.DB2", "TENANT.DB2"}, {"TENANT.DB2", "TENANT.DB2"}},
       {"acg.db2", "short.db2", "tenant.db2"},
       1,
       {{"ACG.DBF", "ACG.DB2"}, {"TENANT.DBF", "TENANT.DB2"}}},
      // One run never replaces an output it has written: the first stays.
      {"TwoNamesGivingTheSameOutput",
       {{"SALES.DB2", "ACG.DB2"}, {"SALES.OLD", "TENANT.DB2"}},
       {"sales.db2", "sales.old"},
       1,
       {{"SALES.DBF", "SALES.DB2"}},
       {1}},
      {"TheSameFileNamedTwice",
       {{"ACG.DB2", "ACG.DB2"}},
       {"acg.db2", "ACG.DB2"},
       1,
       {{"ACG.DBF", "ACG.DB2"}},
       {1}},
  };
}

class Batch : public ::testing::TestWithParam<std::tuple<Language, BatchCase>> {};

TEST_P(Batch, EachFileAsARunOfItAloneUnderOneBanner) {
  const auto& [l, c] = GetParam();
  TempDir dir;
  fill(dir, c.folder);
  Session session(dir, {.program = l.program, .arguments = c.arguments});
  const Outcome outcome = session.finish();
  EXPECT_TRUE(outcome.exited && outcome.status == c.status) << outcome.describe();
  const std::vector<std::string> batch = transcript_of(session);

  // The same names, one run each, one after the other in another folder.
  TempDir alone;
  fill(alone, c.folder);
  std::vector<std::string> expected;
  int counts[2] = {0, 0};  // converted, refused
  for (std::size_t i = 0; i < c.arguments.size(); ++i) {
    if (c.written_before.count(i)) {
      expected.emplace_back();
      expected.push_back(trimmed(l.written_twice));
      expected.push_back(l.refused(c.arguments[i]));
      ++counts[1];
      continue;
    }
    Session single(alone, {.program = l.program, .arguments = {c.arguments[i]}});
    const Outcome single_outcome = single.finish();
    ASSERT_TRUE(single_outcome.exited) << single_outcome.describe();
    ++counts[single_outcome.status == 0 ? 0 : 1];
    const std::vector<std::string> lines = transcript_of(single);
    ASSERT_GT(lines.size(), 3u);
    // The banner once; an empty line before each further file.
    if (expected.empty()) {
      expected.assign(lines.begin(), lines.begin() + 3);
    } else {
      expected.emplace_back();
    }
    expected.insert(expected.end(), lines.begin() + 3, lines.end());
  }
  // Below the last file, the line that counts them.
  expected.emplace_back();
  expected.push_back(l.summary(counts[0], counts[1]));
  EXPECT_EQ(batch, expected);
  EXPECT_EQ(std::count(batch.begin(), batch.end(), trimmed(l.title)), 1);

  // On disk: the inputs as they were, each output the conversion of its file.
  std::vector<std::string> names;
  for (const auto& [name, source] : c.folder) names.push_back(name);
  for (const auto& [output, input] : c.outputs) {
    names.push_back(output);
    EXPECT_EQ(dir.read(output), testing::expected_dbase3(dir.read(input))) << output;
  }
  std::sort(names.begin(), names.end());
  EXPECT_EQ(dir.names(), names);
  for (const std::string& name : names) EXPECT_EQ(dir.read(name), alone.read(name)) << name;
}

INSTANTIATE_TEST_SUITE_P(RealFiles, Batch,
                         ::testing::Combine(::testing::ValuesIn(both_languages()),
                                            ::testing::ValuesIn(batch_cases())),
                         [](const auto& info) {
                           return std::string(std::get<0>(info.param).name) + "_" +
                                  std::get<1>(info.param).name;
                         });

// The first and third names are real files; the second comes through a FIFO
// that the test feeds, so that the break falls into its copy.
struct BreakRun {
  TempDir dir;
  SampleDatabase slow = database_with(sample_database().layout, 400);
  std::vector<std::string> before;

  BreakRun() {
    dir.write("ACG.DB2", real_file("ACG.DB2"));
    dir.write("TENANT.DB2", real_file("TENANT.DB2"));
    EXPECT_EQ(::mkfifo((dir / "SLOW.DB2").c_str(), 0644), 0);
  }
  void expect_first_only_converted(const Session& session) const {
    EXPECT_EQ(dir.read("ACG.DBF"), testing::expected_dbase3(real_file("ACG.DB2")));
    EXPECT_FALSE(dir.exists("TENANT.DBF"));
    for (const std::string& line : transcript_of(session)) {
      EXPECT_EQ(line.find("TENANT"), std::string::npos) << "the third file was named";
    }
  }
};

TEST(BatchBreak, DuringTheSecondFilesCopyItFinishesThenTheRunEnds) {
  const Language& l = english();
  BreakRun run;
  Session session(run.dir, {.program = l.program, .arguments = {"acg.db2", "slow.db2", "tenant.db2"}});
  const int fifo = open_fifo_writer(run.dir / "SLOW.DB2");
  ASSERT_GE(fifo, 0) << session.screen().dump();
  // The terminal's output is held, so that the program stops in the write of
  // the second file's report, its last one before that file's copy: the
  // break comes there and is not seen until the closing line, as one during
  // the copy. (The closing line is written in one piece after its break
  // test, so a break sent during the copy itself could come too late.)
  session.hold_output(true);
  const std::size_t first = 20000;
  ASSERT_TRUE(write_all(fifo, Bytes(run.slow.input.begin(), run.slow.input.begin() + first)));
  ASSERT_TRUE(session.wait_for_system_call({SYS_write})) << "the report should wait for the terminal";
  ASSERT_TRUE(write_all(fifo, Bytes(run.slow.input.begin() + first, run.slow.input.end())));
  ::close(fifo);
  session.send_signal(SIGINT);
  session.hold_output(false);
  const Outcome outcome = session.finish();
  EXPECT_TRUE(outcome.exited && outcome.status == 255) << outcome.describe() << "\n"
                                                       << session.screen().dump();

  const std::vector<std::string> lines = transcript_of(session);
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(lines.back(), "SLOW.DB2^C") << session.screen().dump();
  EXPECT_EQ(lines[lines.size() - 2], trimmed(l.header_size + "161" + l.bytes));
  EXPECT_EQ(std::count(lines.begin(), lines.end(), trimmed(l.closing("ACG.DB2", "ACG.DBF"))), 1);
  EXPECT_EQ(run.dir.read("SLOW.DBF"), run.slow.expected_output);
  run.expect_first_only_converted(session);
  EXPECT_EQ(run.dir.names(),
            (std::vector<std::string>{"ACG.DB2", "ACG.DBF", "SLOW.DB2", "SLOW.DBF", "TENANT.DB2"}));
}

TEST(BatchBreak, WhileTheSecondFilesCopyWaitsTheRunEndsAtOnce) {
  const Language& l = english();
  BreakRun run;
  Session session(run.dir, {.program = l.program, .arguments = {"acg.db2", "slow.db2", "tenant.db2"}});
  const int fifo = open_fifo_writer(run.dir / "SLOW.DB2");
  ASSERT_GE(fifo, 0) << session.screen().dump();
  ASSERT_TRUE(write_all(fifo, Bytes(run.slow.input.begin(), run.slow.input.begin() + 20000)));
  ASSERT_TRUE(session.wait_for_text(trimmed(l.header_size + "161" + l.bytes))) << session.screen().dump();
  ASSERT_TRUE(session.wait_for_key_wait()) << "the copy should wait for the rest";
  session.type("\x03");
  const Outcome outcome = session.finish(std::chrono::seconds(2));
  ::close(fifo);
  EXPECT_TRUE(outcome.exited && outcome.status == 255) << outcome.describe() << "\n"
                                                       << session.screen().dump();
  const std::vector<std::string> lines = transcript_of(session);
  ASSERT_FALSE(lines.empty());
  EXPECT_TRUE(lines.back() == "^C" || lines.back() == "^C^C") << session.screen().dump();
  run.expect_first_only_converted(session);
  EXPECT_EQ(run.dir.names(), (std::vector<std::string>{"ACG.DB2", "ACG.DBF", "SLOW.DB2", "TENANT.DB2"}))
      << "the second's output or a temporary file was left";
}

TEST(BatchBreak, DuringTheSecondFilesReportItsCopyFinishesThenTheRunEnds) {
  // The second file's report is held on its way to the screen, let on a
  // piece at a time, and the break comes when the screen shows a row of it.
  // The report is complete in the program by then: the copy of a file that
  // is there finishes, its output takes its name, and the break is taken at
  // the next text, the second's closing line or the empty line before the
  // third file. The third is a FIFO that nobody writes, so that the run
  // cannot go past it before the break comes.
  const Language& l = english();
  testing::Dbase2Layout layout;
  for (int i = 0; i < 30; ++i) layout.fields.push_back({.name = "FIELD" + std::to_string(i), .length = 5});
  const SampleDatabase wide = database_with(layout, 400);
  for (const char* point : {"FIELD0 ", "FIELD15 ", "FIELD27 "}) {
    SCOPED_TRACE(point);
    TempDir dir;
    dir.write("ACG.DB2", real_file("ACG.DB2"));
    dir.write("WIDE.DB2", wide.input);
    ASSERT_EQ(::mkfifo((dir / "THIRD.DB2").c_str(), 0644), 0);
    Session session(dir, {.program = l.program, .arguments = {"acg.db2", "wide.db2", "third.db2"}});
    session.hold_output(true);
    bool shown = false;
    for (int moment = 0; moment < 20000 && !shown; ++moment) {
      session.wait_until([] { return false; }, std::chrono::milliseconds(0));
      shown = session.count_lines_starting(point) > 0;
      if (shown) break;
      session.hold_output(false);
      std::this_thread::sleep_for(std::chrono::microseconds(10));
      session.hold_output(true);
    }
    ASSERT_TRUE(shown) << session.screen().dump();
    session.send_signal(SIGINT);
    session.hold_output(false);
    const Outcome outcome = session.finish();
    EXPECT_TRUE(outcome.exited && outcome.status == 255) << outcome.describe() << "\n"
                                                         << session.screen().dump();

    const std::vector<std::string> lines = transcript_of(session);
    ASSERT_GE(lines.size(), 3u);
    const std::string closing = trimmed(l.closing("WIDE.DB2", "WIDE.DBF"));
    EXPECT_TRUE(lines.back() == "WIDE.DB2^C" || (lines.back() == "^C" && lines[lines.size() - 2].empty() &&
                                                 lines[lines.size() - 3] == closing))
        << session.screen().dump();
    EXPECT_EQ(dir.read("WIDE.DBF"), wide.expected_output);
    EXPECT_EQ(dir.read("ACG.DBF"), testing::expected_dbase3(real_file("ACG.DB2")));
    EXPECT_EQ(dir.names(),
              (std::vector<std::string>{"ACG.DB2", "ACG.DBF", "THIRD.DB2", "WIDE.DB2", "WIDE.DBF"}))
        << "a temporary file was left";
  }
}

}  // namespace
}  // namespace upgrade::e2e
