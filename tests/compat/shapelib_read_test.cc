// The converted files read back with shapelib, a dBase III reader of its
// own: every field and every record must come out as it went into the
// dBase II file.
#include <gtest/gtest.h>
#include <shapefil.h>

#include <cstring>
#include <memory>

#include "tests/compat/converted_files.h"
#include "tests/compat/dbase_files.h"
#include "tests/expected_conversion.h"

namespace upgrade::compat {
namespace {

const char* const INPUTS[] = {"ACG.DB2",     "TENANT.DB2",  "STATEMNT.DB2", "SAMFILE.DB2",
                              "STORIES.DB2", "EMPBAK1.DB2", "JOINPAY3.DB2", "CUSTOMERS.DB2"};

struct CloseDbf {
  void operator()(DBFInfo* dbf) const { DBFClose(dbf); }
};
using Dbf = std::unique_ptr<DBFInfo, CloseDbf>;

// A field's bytes as shapelib hands a string back: up to the first 0x00,
// without leading and trailing spaces (the library is built with
// TRIM_DBF_WHITESPACE).
std::string as_read(const Bytes& record, const Dbase2Field& field) {
  std::string value(record.begin() + field.offset, record.begin() + field.offset + field.length);
  value = value.substr(0, value.find('\0'));
  const auto first = value.find_first_not_of(' ');
  if (first == std::string::npos) return "";
  return value.substr(first, value.find_last_not_of(' ') - first + 1);
}

class ReadBack : public ::testing::TestWithParam<const char*> {
 protected:
  void SetUp() override {
    input = parse_dbase2(read_file(source_of(GetParam())));
    const DetachedRun run = convert_copy(GetParam(), dir);
    ASSERT_EQ(run.status, 0) << run.standard_error;
    output_path = dir.path() / output_name_of(GetParam());
  }

  TempDir dir;
  std::filesystem::path output_path;
  Dbase2Table input{};
};

TEST_P(ReadBack, FieldsRecordsAndDeletedFlagsComeBackAsTheyWentIn) {
  // Also the empty table whose header gives a record length shorter than its
  // fields (STATEMNT.DB2): shapelib refuses a record that the fields do not
  // fit.
  Dbf dbf(DBFOpen(output_path.c_str(), "rb"));
  ASSERT_NE(dbf, nullptr);
  EXPECT_STREQ(DBFGetCodePage(dbf.get()), "LDID/1");

  ASSERT_EQ(DBFGetFieldCount(dbf.get()), static_cast<int>(input.fields.size()));
  std::vector<std::string> stored;
  for (const Dbase2Field& field : input.fields) stored.push_back(field.name);
  // Under the names dBase III takes (STORIES.DB2 holds a ':', JOINPAY3.DB2
  // repeats names).
  const std::vector<std::string> names = testing::expected_field_names(stored);
  for (int i = 0; i < static_cast<int>(input.fields.size()); ++i) {
    const Dbase2Field& field = input.fields[i];
    char name[XBASE_FLDNAME_LEN_READ + 1] = {};
    int width = -1, decimals = -1;
    const DBFFieldType type = DBFGetFieldInfo(dbf.get(), i, name, &width, &decimals);
    SCOPED_TRACE("field " + std::to_string(i) + " " + field.name);
    EXPECT_NE(type, FTInvalid);
    EXPECT_EQ(std::string(name), names[static_cast<std::size_t>(i)]);
    EXPECT_EQ(DBFGetNativeFieldType(dbf.get(), i), field.type);
    EXPECT_EQ(width, field.length);
    EXPECT_EQ(decimals, field.decimals);
  }

  ASSERT_EQ(DBFGetRecordCount(dbf.get()), input.record_count);
  ASSERT_EQ(static_cast<int>(input.records.size()), input.record_count);
  for (int r = 0; r < input.record_count; ++r) {
    const Dbase2Record& record = input.records[r];
    SCOPED_TRACE("record " + std::to_string(r));
    EXPECT_EQ(DBFIsRecordDeleted(dbf.get(), r) != 0, record.deleted);
    for (int i = 0; i < static_cast<int>(input.fields.size()); ++i) {
      const char* value = DBFReadStringAttribute(dbf.get(), r, i);
      ASSERT_NE(value, nullptr) << "field " << i;
      EXPECT_EQ(std::string(value), as_read(record.bytes, input.fields[i])) << "field " << i;
    }
    // And the record whole, flag byte and all.
    const char* tuple = DBFReadTuple(dbf.get(), r);
    ASSERT_NE(tuple, nullptr);
    EXPECT_EQ(std::memcmp(tuple, record.bytes.data(), record.bytes.size()), 0);
  }
}

INSTANTIATE_TEST_SUITE_P(RealAndSample, ReadBack, ::testing::ValuesIn(INPUTS), [](const auto& info) {
  return std::string(info.param).substr(0, std::string(info.param).find('.'));
});

}  // namespace
}  // namespace upgrade::compat
