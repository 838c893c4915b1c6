// Damaged dBase II tables (a stale count, a file cut short, a record length
// that does not fit the fields, odd flag bytes) converted by the real
// program and read back by pgdbf, dbview, shapelib's dbfdump and dbfread:
// none of them fails, hangs or shows a record the output does not hold, and
// each shows the live and deleted records as the output holds them.
#include <gtest/gtest.h>

#include <chrono>
#include <ostream>
#include <string>
#include <vector>

#include "tests/compat/converted_files.h"
#include "tests/dbase2_builder.h"
#include "tests/detached_run.h"

namespace upgrade::compat {
namespace {

// A record of the one field NAME (4 bytes), as the output holds it.
struct Record {
  std::string name;
  bool deleted = false;
};

struct Case {
  const char* name;
  std::uint16_t count;                // the header's words
  std::uint16_t length;               // (the fields take 5 bytes a record, the flag counted)
  std::vector<std::uint8_t> records;  // the input from offset 521 on
  std::vector<Record> expected;       // what the readers must show
  bool through_a_pipe = false;        // the input read as a stream
};

void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }

std::vector<std::uint8_t> bytes_of(const std::string& text) { return {text.begin(), text.end()}; }

const std::vector<Case>& cases() {
  static const std::vector<Case> all = {
      {"StaleCount",
       3,
       5,
       bytes_of(" R000*R001 R002 R003\x1a"),
       {{"R000"}, {"R001", true}, {"R002"}, {"R003"}}},
      {"NoneCountedTwoPresent", 0, 5, bytes_of(" R000*R001\x1a"), {{"R000"}, {"R001", true}}},
      {"EndsInsideTheFourthRecord",
       100,
       5,
       bytes_of(" R000 R001*R002 R0"),
       {{"R000"}, {"R001"}, {"R002", true}}},
      {"AllCountedThreePresent", 65535, 5, bytes_of(" R000 R001 R002\x1a"), {{"R000"}, {"R001"}, {"R002"}}},
      {"RecordLengthZero", 3, 0, bytes_of(" R000*R001 R002\x1a"), {{"R000"}, {"R001", true}, {"R002"}}},
      {"LengthOfTheFieldsAlone", 3, 4, bytes_of(" R000 R001 R002\x1a"), {{"R000"}, {"R001"}, {"R002"}}},
      {"LengthWord3A00",
       3,
       0x3A00,
       bytes_of(" R000 R001*R002\x1a  old"),
       {{"R000"}, {"R001"}, {"R002", true}}},
      {"OddFlags",
       4,
       5,
       bytes_of("\x1aR000xR001*R002" + std::string(1, '\0') + "R003\x1a"),
       {{"R000"}, {"R001"}, {"R002", true}, {"R003"}}},
      {"StaleCountAndLengthZero",
       1,
       0,
       bytes_of(" R000 R001*R002\x1a"),
       {{"R000"}, {"R001"}, {"R002", true}}},
      {"EmptyWithAStrayLength", 0, 8224, bytes_of("\x1a  old records"), {}},
      {"CountTooHighPaddingAndOldRowsBehindTheEndMark",
       8,
       5,
       bytes_of(" R000 R001*R002\x1a" + std::string(9, '\0') + " OLD1*OLD2\x1a\x1a\x1a"),
       {{"R000"}, {"R001"}, {"R002", true}}},
      {"ThroughAPipeEndingInsideTheFourthRecord",
       10,
       5,
       bytes_of(" R000 R001*R002 R0"),
       {{"R000"}, {"R001"}, {"R002", true}},
       true},
  };
  return all;
}

// A reader's run: it must end well within the deadline, with status 0.
testing::DetachedRun read_with(const TempDir& dir, std::vector<std::string> command) {
  testing::DetachedOptions options;
  options.deadline = std::chrono::milliseconds(10000);
  testing::DetachedRun run = testing::run_detached(dir.path(), std::move(command), options);
  EXPECT_TRUE(run.ended) << "the reader did not end";
  EXPECT_TRUE(run.exited && run.status == 0) << run.describe() << "\n" << run.standard_error;
  return run;
}

class DamagedTable : public ::testing::TestWithParam<Case> {
 protected:
  void SetUp() override {
    const Case& c = GetParam();
    std::vector<std::uint8_t> input = testing::dbase2_header(
        {.record_count = c.count, .record_length = c.length, .fields = {{"NAME", 'C', 4}}});
    input.insert(input.end(), c.records.begin(), c.records.end());
    dir.write("DAMAGED.DB2", input);
    const DetachedRun run = c.through_a_pipe
                                ? run_upgrade_en_through_a_pipe(dir.path(), "DAMAGED.DB2", "DAMAGED.DBF")
                                : run_upgrade_en(dir.path(), "damaged.db2");
    ASSERT_TRUE(run.exited && run.status == 0) << run.describe() << "\n" << run.standard_error;
  }
  TempDir dir;
};

TEST_P(DamagedTable, PgdbfShowsEveryLiveRecordAndNoRowMore) {
  const testing::DetachedRun run = read_with(dir, {UPGRADE_PGDBF_PROGRAM, "-P", "DAMAGED.DBF"});
  const std::vector<std::string> rows = copied_rows(run.standard_output);
  std::vector<std::string> expected;
  for (const Record& r : GetParam().expected) {
    if (!r.deleted) expected.push_back(r.name);
  }
  EXPECT_EQ(rows, expected) << run.standard_output;
}

TEST_P(DamagedTable, DbfdumpShowsEveryRecordAsHeld) {
  const testing::DetachedRun run = read_with(dir, {UPGRADE_DBFDUMP_PROGRAM, "DAMAGED.DBF"});
  std::vector<std::string> expected = {"NAME "};
  for (const Record& r : GetParam().expected) expected.push_back(r.name + (r.deleted ? " (DELETED)" : " "));
  EXPECT_EQ(lines_of(run.standard_output), expected) << run.standard_output;
}

TEST_P(DamagedTable, DbviewShowsEveryRecordAsHeld) {
  // Browse mode, deleted records too, each line its flag and the value.
  const testing::DetachedRun run = read_with(dir, {UPGRADE_DBVIEW_PROGRAM, "-b", "-t", "-D", "DAMAGED.DBF"});
  std::vector<std::string> expected;
  for (const Record& r : GetParam().expected) expected.push_back((r.deleted ? "*:" : " :") + r.name + ":");
  EXPECT_EQ(lines_of(run.standard_output), expected) << run.standard_output;
}

TEST_P(DamagedTable, DbfreadShowsTheLiveAndTheDeletedRecords) {
  const char* const script =
      "import sys, dbfread\n"
      "table = dbfread.DBF(sys.argv[1])\n"
      "for record in table: print('live', record['NAME'])\n"
      "for record in table.deleted: print('deleted', record['NAME'])\n";
  const testing::DetachedRun run = read_with(dir, {UPGRADE_PYTHON3, "-c", script, "DAMAGED.DBF"});
  std::vector<std::string> expected;
  for (const bool deleted : {false, true}) {
    for (const Record& r : GetParam().expected) {
      if (r.deleted == deleted) expected.push_back((deleted ? "deleted " : "live ") + r.name);
    }
  }
  EXPECT_EQ(lines_of(run.standard_output), expected) << run.standard_output;
}

INSTANTIATE_TEST_SUITE_P(Readers, DamagedTable, ::testing::ValuesIn(cases()),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace upgrade::compat
