// A table with umlauts and ß in code page 437, as dBase II on the PC wrote
// it, converted by the real program and read back by shapelib and by
// dbfread, which decodes text by the output's code page mark (no encoding is
// given to it): every value must come back as the text it was, every name
// as the output writes it.
#include <gtest/gtest.h>
#include <shapefil.h>

#include <memory>
#include <string>
#include <vector>

#include "tests/compat/converted_files.h"
#include "tests/dbase2_builder.h"
#include "tests/detached_run.h"

namespace upgrade::compat {
namespace {

struct CloseDbf {
  void operator()(DBFInfo* dbf) const { DBFClose(dbf); }
};
using Dbf = std::unique_ptr<DBFInfo, CloseDbf>;

// The texts in code page 437 (\x81 ü, \x84 ä, \x94 ö, \x8E Ä, \x99 Ö, \x9A Ü,
// \xE1 ß) and in UTF-8, as a reader that decodes them must give them.
struct Text {
  std::string cp437, utf8;
};

const std::vector<Text> FIELD_NAMES = {{"NAME", "NAME"},
                                       {"ORT", "ORT"},
                                       {"STRA\xE1"
                                        "E",
                                        "STRAßE"}};
// The names as the output holds them: dBase III takes no 0xE1 (ß) in a name.
const std::vector<std::string> WRITTEN_NAMES = {"NAME", "ORT", "STRA_E"};
const std::vector<std::vector<Text>> RECORDS = {
    {{"M\x9ALLER", "MÜLLER"},
     {"K\x99LN", "KÖLN"},
     {"HAUPTSTRA\xE1"
      "E",
      "HAUPTSTRAßE"}},
    {{"B\x84"
      "cker",
      "Bäcker"},
     {"D\x81sseldorf", "Düsseldorf"},
     {"K\x94nigsallee", "Königsallee"}},
    {{"Gr\x94\xE1"
      "e",
      "Größe"},
     {"\x99hringen", "Öhringen"},
     {"\x8Eu\xE1"
      "ere Str.",
      "Äußere Str."}},
};
constexpr std::uint8_t WIDTHS[] = {10, 12, 12};

// UMLAUTE.DB2 in dir: the three fields and records above, padded with spaces.
void write_fixture(const TempDir& dir) {
  testing::Dbase2Layout layout;
  layout.record_count = static_cast<std::uint16_t>(RECORDS.size());
  for (std::size_t f = 0; f < FIELD_NAMES.size(); ++f)
    layout.fields.push_back({FIELD_NAMES[f].cp437, 'C', WIDTHS[f]});
  std::vector<std::uint8_t> file = testing::dbase2_header(layout);
  for (const auto& record : RECORDS) {
    file.push_back(' ');
    for (std::size_t f = 0; f < record.size(); ++f) {
      std::string value = record[f].cp437;
      value.resize(WIDTHS[f], ' ');
      file.insert(file.end(), value.begin(), value.end());
    }
  }
  file.push_back(0x1A);
  dir.write("UMLAUTE.DB2", file);
}

class CodePage437 : public ::testing::Test {
 protected:
  void SetUp() override {
    write_fixture(dir);
    const DetachedRun run = run_upgrade_en(dir.path(), "umlaute.db2");
    ASSERT_EQ(run.status, 0) << run.standard_error;
  }
  TempDir dir;
};

TEST_F(CodePage437, ShapelibReadsTheMarkAndTheBytes) {
  Dbf dbf(DBFOpen((dir.path() / "UMLAUTE.DBF").c_str(), "rb"));
  ASSERT_NE(dbf, nullptr);
  EXPECT_STREQ(DBFGetCodePage(dbf.get()), "LDID/1");
  ASSERT_EQ(DBFGetFieldCount(dbf.get()), static_cast<int>(FIELD_NAMES.size()));
  for (int f = 0; f < static_cast<int>(FIELD_NAMES.size()); ++f) {
    char name[XBASE_FLDNAME_LEN_READ + 1] = {};
    DBFGetFieldInfo(dbf.get(), f, name, nullptr, nullptr);
    EXPECT_EQ(std::string(name), WRITTEN_NAMES[f]);
  }
  ASSERT_EQ(DBFGetRecordCount(dbf.get()), static_cast<int>(RECORDS.size()));
  for (int r = 0; r < static_cast<int>(RECORDS.size()); ++r) {
    for (int f = 0; f < static_cast<int>(FIELD_NAMES.size()); ++f) {
      EXPECT_EQ(std::string(DBFReadStringAttribute(dbf.get(), r, f)), RECORDS[r][f].cp437) << r << "," << f;
    }
  }
}

TEST_F(CodePage437, DbfreadDecodesEveryNameAndValue) {
  // Field names on the first line, then one line per record, tab-separated,
  // written as UTF-8 whatever the locale.
  const char* const script =
      "import sys, dbfread\n"
      "table = dbfread.DBF(sys.argv[1])\n"
      "lines = ['\\t'.join(table.field_names)]\n"
      "lines += ['\\t'.join(str(v) for v in record.values()) for record in table]\n"
      "sys.stdout.buffer.write(('\\n'.join(lines) + '\\n').encode('utf-8'))\n";
  const testing::DetachedRun read =
      testing::run_detached(dir.path(), {UPGRADE_PYTHON3, "-c", script, "UMLAUTE.DBF"});
  ASSERT_TRUE(read.exited && read.status == 0) << read.standard_error;

  std::string expected;
  for (std::size_t f = 0; f < FIELD_NAMES.size(); ++f) expected += (f ? "\t" : "") + WRITTEN_NAMES[f];
  expected += '\n';
  for (const auto& record : RECORDS) {
    for (std::size_t f = 0; f < record.size(); ++f) expected += (f ? "\t" : "") + record[f].utf8;
    expected += '\n';
  }
  EXPECT_EQ(read.standard_output, expected);
}

}  // namespace
}  // namespace upgrade::compat
