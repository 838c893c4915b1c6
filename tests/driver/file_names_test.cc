#include "driver/file_names.h"

#include <gtest/gtest.h>

#include "host/file_name.h"
#include "text/upper_case.h"

namespace upgrade::driver {
namespace {

TEST(UpperCase, OnlyBytes60To7EChange) {
  std::string all;
  for (int b = 0; b < 256; ++b) all.push_back(static_cast<char>(b));
  text::upper_case(all);
  for (int b = 0; b < 256; ++b) {
    const int expected = b >= 0x60 && b <= 0x7E ? b - 0x20 : b;
    EXPECT_EQ(static_cast<unsigned char>(all[b]), expected) << b;
  }
  std::string name = "a|b{}~`.db2\x84";
  text::upper_case(name);
  EXPECT_EQ(name, "A\\B[]^@.DB2\x84");
}

TEST(DeriveOutputName, Table) {
  struct Case {
    const char* input;
    const char* output;
  } cases[] = {
      {"PRICES.DB2", "PRICES.DBF"},
      {"PRICES", "PRICES.DBF"},
      {"PRICES.", "PRICES.DBF"},
      {"A.B.C", "A.DBF"},
      {"PRICES.DBF", "PRICES.DBF"},
      {"PRICES.DBF.OLD", "PRICES.DBF"},
      {"PRICES.DBFX", "PRICES.DBF"},
      {"..\\DATA\\PRICES.DB2", "..\\DATA\\PRICES.DBF"},
      {"../DATA/PRICES.DB2", "../DATA/PRICES.DBF"},
      {"OLD.DIR\\PRICES.DB2", "OLD.DIR\\PRICES.DBF"},
      {"OLD.DIR/PRICES", "OLD.DIR/PRICES.DBF"},
      {"DATA/", "DATA/.DBF"},
      {".LEDGER.DB2", ".LEDGER.DBF"},
      {"DATA/.LEDGER.DB2", "DATA/.LEDGER.DBF"},
      {".LEDGER", ".LEDGER.DBF"},
      {"..\\.A.B", "..\\.A.DBF"},
      {"", "DBF"},
  };
  for (const auto& c : cases) EXPECT_EQ(derive_output_name(c.input), c.output) << c.input;
}

// The records as CSV take the same rule with their own extension.
TEST(DeriveOutputName, OtherExtension) {
  EXPECT_EQ(derive_output_name("PRICES.DB2", "CSV"), "PRICES.CSV");
  EXPECT_EQ(derive_output_name("OLD.DIR/PRICES", "CSV"), "OLD.DIR/PRICES.CSV");
  EXPECT_EQ(derive_output_name("", "CSV"), "CSV");
  EXPECT_EQ(output_beside("data/prices.db2", "CSV"), "data/PRICES.CSV");
  EXPECT_EQ(output_in("out", "data/prices.dbf", "CSV"), "out/PRICES.CSV");
}

TEST(OutputBeside, LastComponentUpperCasedDirectoriesAsFound) {
  struct Case {
    std::string found, output;
  } cases[] = {
      {"prices.db2", "PRICES.DBF"},
      {"Old Files/ledger.db2", "Old Files/LEDGER.DBF"},
      {"/home/u/Data/acg.DB2", "/home/u/Data/ACG.DBF"},
      {"m\xC3\xBCller.db2", "M\xC3\xBCLLER.DBF"},  // UTF-8 kept
      {"m\xDCller.db2", "M\xDCLLER.DBF"},          // Latin-1 kept
      {"m\x9Aller.db2", "M\x9ALLER.DBF"},          // code page 437 kept
      {"data~1.db2", "DATA^1.DBF"},
      {"a.b/c", "a.b/C.DBF"},
      {"", "DBF"},
  };
  for (const auto& c : cases) EXPECT_EQ(output_beside(c.found), c.output) << c.found;
}

}  // namespace
}  // namespace upgrade::driver
