// The exports of the real tables and the sample read back: the CSV by
// Python's csv module, each value what dbfread reads from the dBase III
// output, for the live records; and the exports byte for byte what the
// rules give.
#include <gtest/gtest.h>

#include <string>

#include "tests/compat/converted_files.h"
#include "tests/compat/dbase_files.h"
#include "tests/detached_run.h"
#include "tests/expected_exports.h"

namespace upgrade::compat {
namespace {

const char* const INPUTS[] = {"ACG.DB2",     "TENANT.DB2",  "STATEMNT.DB2", "SAMFILE.DB2",
                              "STORIES.DB2", "EMPBAK1.DB2", "JOINPAY3.DB2", "CUSTOMERS.DB2"};

std::string base_of(const std::string& name) { return name.substr(0, name.find('.')); }

class Exports : public ::testing::TestWithParam<const char*> {
 protected:
  void SetUp() override {
    const DetachedRun dbf = convert_copy(GetParam(), dir);
    ASSERT_EQ(dbf.status, 0) << dbf.standard_error;
  }
  TempDir dir;
};

TEST_P(Exports, CsvHoldsWhatDbfreadReadsFromTheDbf) {
  const std::string base = base_of(GetParam());
  const DetachedRun csv = run_upgrade_en(dir.path(), std::vector<std::string>{"--csv", GetParam()});
  ASSERT_EQ(csv.status, 0) << csv.standard_error;
  const Bytes written = read_file(dir / (base + ".CSV"));
  EXPECT_EQ(std::string(written.begin(), written.end()),
            testing::expected_csv(read_file(source_of(GetParam()))));

  const DetachedRun read = testing::run_detached(
      dir.path(), {UPGRADE_PYTHON3, UPGRADE_READ_EXPORTS, base + ".DBF", base + ".CSV"});
  EXPECT_TRUE(read.exited && read.status == 0) << read.standard_output << read.standard_error;
}

INSTANTIATE_TEST_SUITE_P(RealAndSample, Exports, ::testing::ValuesIn(INPUTS),
                         [](const auto& info) { return base_of(info.param); });

#ifdef UPGRADE_SQLITE3_PROGRAM
// Every real table and the sample into one database in one run, as a user
// would convert a folder: each table holds what dbfread reads from the
// dBase III output, each value of the type its field gives.
TEST(SqliteExport, EveryTableInOneDatabase) {
  TempDir dir;
  std::vector<std::string> arguments{"--sqlite=archive.sqlite"};
  for (const char* input : INPUTS) {
    ASSERT_EQ(convert_copy(input, dir).status, 0) << input;
    arguments.push_back(input);
  }
  const DetachedRun run = run_upgrade_en(dir.path(), arguments);
  ASSERT_EQ(run.status, 0) << run.standard_error;
  for (const char* input : INPUTS) {
    SCOPED_TRACE(input);
    const std::string base = base_of(input);
    ASSERT_EQ(run_upgrade_en(dir.path(), std::vector<std::string>{"--csv", input}).status, 0);
    const DetachedRun read = testing::run_detached(
        dir.path(),
        {UPGRADE_PYTHON3, UPGRADE_READ_EXPORTS, base + ".DBF", base + ".CSV", "archive.sqlite", base});
    EXPECT_TRUE(read.exited && read.status == 0) << read.standard_output << read.standard_error;
  }
  // The sqlite3 shell reads it too: the sample's umlauts, and the types.
  const DetachedRun shell = testing::run_detached(
      dir.path(), {UPGRADE_SQLITE3_PROGRAM, "archive.sqlite",
                   "SELECT CONTACT, typeof(CUSTNO), typeof(BALANCE), typeof(ACTIVE), ACTIVE FROM CUSTOMERS "
                   "WHERE CUSTNO = 1002"});
  EXPECT_EQ(shell.standard_output, "J\xC3\xBCrgen M\xC3\xBCller|integer|real|integer|1\n")
      << shell.standard_error;
}
#endif

// The sample's umlauts (code page 437) come out as UTF-8.
TEST(SampleExports, UmlautsInUtf8) {
  TempDir dir;
  ASSERT_EQ(convert_copy("CUSTOMERS.DB2", dir).status, 0);
  ASSERT_EQ(run_upgrade_en(dir.path(), std::vector<std::string>{"--csv", "CUSTOMERS.DB2"}).status, 0);
  const Bytes csv = read_file(dir / "CUSTOMERS.CSV");
  EXPECT_NE(std::string(csv.begin(), csv.end()).find(",J\xC3\xBCrgen M\xC3\xBCller,"), std::string::npos);
}

}  // namespace
}  // namespace upgrade::compat
