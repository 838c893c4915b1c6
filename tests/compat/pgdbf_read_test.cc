// The converted files read back with pgdbf, a dBase III reader that reads to
// the end of the file instead of stopping at the header's record count: it
// must show every live record, value for value, and not one row more.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/compat/converted_files.h"
#include "tests/compat/dbase_files.h"
#include "tests/detached_run.h"

namespace upgrade::compat {
namespace {

const char* const INPUTS[] = {"ACG.DB2",     "TENANT.DB2",  "STATEMNT.DB2", "SAMFILE.DB2",
                              "STORIES.DB2", "EMPBAK1.DB2", "JOINPAY3.DB2", "CUSTOMERS.DB2"};

std::string trimmed(const std::string& text, bool leading) {
  const auto last = text.find_last_not_of(' ');
  if (last == std::string::npos) return "";
  const auto first = leading ? text.find_first_not_of(' ') : 0;
  return text.substr(first, last - first + 1);
}

// A record as pgdbf writes it into its COPY block: the fields separated by
// tabs; character fields without their trailing spaces, numbers without
// their padding, logical fields as t (T or Y) or f. pgdbf leaves out the
// records flagged deleted.
std::string as_pgdbf_shows(const Dbase2Record& record, const std::vector<Dbase2Field>& fields) {
  std::string row;
  for (std::size_t i = 0; i < fields.size(); ++i) {
    const Dbase2Field& field = fields[i];
    const std::string value(record.bytes.begin() + field.offset,
                            record.bytes.begin() + field.offset + field.length);
    if (i > 0) row += '\t';
    switch (field.type) {
      case 'N':
        row += trimmed(value, true);
        break;
      case 'L':
        row += value == "T" || value == "Y" ? "t" : "f";
        break;
      default:
        row += trimmed(value, false);
        break;
    }
  }
  return row;
}

class PgdbfReadBack : public ::testing::TestWithParam<const char*> {};

TEST_P(PgdbfReadBack, ShowsEveryLiveRecordAndNoRowMore) {
  TempDir dir;
  const Dbase2Table input = parse_dbase2(read_file(source_of(GetParam())));
  const DetachedRun run = convert_copy(GetParam(), dir);
  ASSERT_EQ(run.status, 0) << run.standard_error;

  const testing::DetachedRun pgdbf =
      testing::run_detached(dir.path(), {UPGRADE_PGDBF_PROGRAM, "-P", output_name_of(GetParam())});
  ASSERT_TRUE(pgdbf.exited && pgdbf.status == 0) << pgdbf.standard_error;
  // The table opens with its structure, empty ones too (STATEMNT.DB2 holds a
  // stray record length).
  ASSERT_NE(pgdbf.standard_output.find("CREATE TABLE"), std::string::npos) << pgdbf.standard_output;

  std::vector<std::string> expected;
  for (const Dbase2Record& record : input.records) {
    if (!record.deleted) expected.push_back(as_pgdbf_shows(record, input.fields));
  }
  const std::vector<std::string> rows = copied_rows(pgdbf.standard_output);
  EXPECT_LE(rows.size(), static_cast<std::size_t>(input.record_count));
  EXPECT_EQ(rows, expected) << pgdbf.standard_output;
}

INSTANTIATE_TEST_SUITE_P(RealAndSample, PgdbfReadBack, ::testing::ValuesIn(INPUTS), [](const auto& info) {
  return std::string(info.param).substr(0, std::string(info.param).find('.'));
});

}  // namespace
}  // namespace upgrade::compat
