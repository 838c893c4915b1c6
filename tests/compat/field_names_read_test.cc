// Field names that dBase II takes and dBase III does not (':' and other
// signs, bytes above 0x7F, a JOIN's repeated names) read back by dbfread,
// which drops a repeated column without a word, and by pgdbf, whose table
// definition a database refuses for such names: every column comes back,
// under the names the output holds.
#include <gtest/gtest.h>

#include <cctype>
#include <optional>
#include <string>
#include <vector>

#include "tests/compat/converted_files.h"
#include "tests/compat/dbase_files.h"
#include "tests/dbase2_builder.h"
#include "tests/detached_run.h"
#include "tests/expected_conversion.h"

namespace upgrade::compat {
namespace {

// A table of odd names: a ':', a byte above 0x7F, a repeat of a full-length
// name that its suffix must cut, a repeated filler '_', and lower case.
Bytes odd_names_table() {
  const testing::Dbase2Layout layout{.record_count = 2,
                                     .record_length = std::nullopt,
                                     .fields = {{"EMP:NMBR", 'N', 4},
                                                {"K\x81HL", 'C', 3},
                                                {"BIRTH_DATE", 'C', 2},
                                                {"BIRTH:DATE", 'C', 2},
                                                {"_", 'C', 1},
                                                {"_", 'C', 1},
                                                {"name", 'C', 2}}};
  Bytes file = testing::dbase2_header(layout);
  for (const char* record : {"   12abcxxyy--ab", "*  34defzzww..cd"})
    file.insert(file.end(), record, record + 16);
  file.push_back(0x1A);
  return file;
}

struct Table {
  const char* name;  // as converted
  Bytes input;
};

void PrintTo(const Table& t, std::ostream* out) { *out << t.name; }

class OddFieldNames : public ::testing::TestWithParam<Table> {
 protected:
  void SetUp() override {
    dir.write(GetParam().name, GetParam().input);
    const DetachedRun run = run_upgrade_en(dir.path(), GetParam().name);
    ASSERT_EQ(run.status, 0) << run.standard_error;
    table = parse_dbase2(GetParam().input);
    std::vector<std::string> stored;
    for (const Dbase2Field& field : table.fields) stored.push_back(field.name);
    names = testing::expected_field_names(stored);
    output = output_name_of(GetParam().name);
  }

  TempDir dir;
  Dbase2Table table{};
  std::vector<std::string> names;
  std::string output;
};

TEST_P(OddFieldNames, DbfreadGivesEveryColumn) {
  // The field names on the first line, then the number of values of each
  // record, deleted ones too.
  const char* const script =
      "import sys, dbfread\n"
      "table = dbfread.DBF(sys.argv[1], load=True)\n"
      "print(' '.join(table.field_names))\n"
      "for record in table.records + table.deleted: print(len(record))\n";
  const DetachedRun read = testing::run_detached(dir.path(), {UPGRADE_PYTHON3, "-c", script, output});
  ASSERT_TRUE(read.exited && read.status == 0) << read.standard_error;
  std::string expected;
  for (std::size_t i = 0; i < names.size(); ++i) expected += (i ? " " : "") + names[i];
  expected += '\n';
  for (std::size_t r = 0; r < table.records.size(); ++r) expected += std::to_string(names.size()) + '\n';
  EXPECT_EQ(read.standard_output, expected);
}

TEST_P(OddFieldNames, PgdbfTableDefinitionLoadsIntoADatabase) {
  const DetachedRun pgdbf = testing::run_detached(dir.path(), {UPGRADE_PGDBF_PROGRAM, "-P", output});
  ASSERT_TRUE(pgdbf.exited && pgdbf.status == 0) << pgdbf.standard_error;
  const std::size_t create = pgdbf.standard_output.find("CREATE TABLE");
  ASSERT_NE(create, std::string::npos) << pgdbf.standard_output;
  const std::string statement =
      pgdbf.standard_output.substr(create, pgdbf.standard_output.find(";\n", create) + 1 - create);
  // pgdbf names the table and its columns in lower case.
  std::string table_name = output.substr(0, output.find('.'));
  for (char& c : table_name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  dir.write("load.sql", statement + "\nSELECT count(*) FROM pragma_table_info('" + table_name + "');\n");
  const DetachedRun load =
      testing::run_detached(dir.path(), {UPGRADE_SQLITE3_PROGRAM, "-bail", ":memory:", ".read load.sql"});
  ASSERT_TRUE(load.exited && load.status == 0) << statement << "\n" << load.standard_error;
  EXPECT_EQ(load.standard_output, std::to_string(names.size()) + "\n") << statement;
}

INSTANTIATE_TEST_SUITE_P(Tables, OddFieldNames,
                         ::testing::Values(Table{"JOINPAY3.DB2", read_file(source_of("JOINPAY3.DB2"))},
                                           Table{"STORIES.DB2", read_file(source_of("STORIES.DB2"))},
                                           Table{"ODDNAMES.DB2", odd_names_table()}),
                         [](const auto& info) {
                           const std::string name = info.param.name;
                           return name.substr(0, name.find('.'));
                         });

}  // namespace
}  // namespace upgrade::compat
