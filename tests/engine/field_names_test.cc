// The output's field names: dBase II names that dBase III readers drop or
// refuse, written as names every reader takes.
#include "engine/field_names.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace upgrade::engine {
namespace {

// Copies at most FIELD_NAME_SIZE bytes, so a longer name is cut without notice. A shorter one
// leaves the rest of the array as Dbase2Field initialises it, and the tests count on a 0x00 there
// to end the name.
Dbase2Field field(const std::string& name) {
  Dbase2Field out;
  std::copy(name.begin(), name.begin() + static_cast<std::ptrdiff_t>(std::min(name.size(), FIELD_NAME_SIZE)),
            out.name.begin());
  return out;
}

// What one field should become. Upper-casing alone leaves `changed` false ("name" to "NAME"); a
// replaced byte, a suffix, a cut or a filled-in empty name sets it.
struct Renamed {
  std::string name;
  bool changed;
};

TEST(FieldNames, WrittenAsDbase3TakesThem) {
  struct Case {
    const char* what;
    // A whole table in field order, since a repeat's suffix depends on the names ahead of it. With
    // "A_2", "A", "A" the third field finds both "A" and "A_2" taken and gets "A_3". Suffixes
    // count within the 10 characters: "_2" leaves 8 of "ABCDEFGHIJ", "_10" leaves 7.
    std::vector<std::string> stored;
    std::vector<Renamed> written;
  } cases[] = {
      {"plain names stay", {"EMPNO", "NAME_1"}, {{"EMPNO", false}, {"NAME_1", false}}},
      {"lower case is upper-cased, as before", {"name"}, {{"NAME", false}}},
      {"':' as '_'", {"REF:CODE"}, {{"REF_CODE", true}}},
      {"a byte above 0x7F and a blank", {std::string("K\x81HL NR")}, {{"K_HL_NR", true}}},
      {"bytes the upper-case rule maps onto signs", {"a{b}~"}, {{"A_B__", true}}},
      {"a JOIN's repeated names",
       {"EMPNO", "DEPTNO", "TAXCODE", "TAXCODE", "EMPNO", "DEPTNO"},
       {{"EMPNO", false},
        {"DEPTNO", false},
        {"TAXCODE", false},
        {"TAXCODE_2", true},
        {"EMPNO_2", true},
        {"DEPTNO_2", true}}},
      {"a repeat of a full-length name, cut for its suffix",
       {"ABCDEFGHIJ", "ABCDEFGHIJ", "ABCDEFGHIJ"},
       {{"ABCDEFGHIJ", false}, {"ABCDEFGH_2", true}, {"ABCDEFGH_3", true}}},
      {"a tenth repeat needs a longer suffix",
       {"ABCDEFGHIJ", "ABCDEFGHIJ", "ABCDEFGHIJ", "ABCDEFGHIJ", "ABCDEFGHIJ", "ABCDEFGHIJ", "ABCDEFGHIJ",
        "ABCDEFGHIJ", "ABCDEFGHIJ", "ABCDEFGHIJ"},
       {{"ABCDEFGHIJ", false},
        {"ABCDEFGH_2", true},
        {"ABCDEFGH_3", true},
        {"ABCDEFGH_4", true},
        {"ABCDEFGH_5", true},
        {"ABCDEFGH_6", true},
        {"ABCDEFGH_7", true},
        {"ABCDEFGH_8", true},
        {"ABCDEFGH_9", true},
        {"ABCDEFG_10", true}}},
      {"names equal only once mended", {"A:B", "A.B"}, {{"A_B", true}, {"A_B_2", true}}},
      {"a suffix that an earlier name holds already",
       {"A_2", "A", "A"},
       {{"A_2", false}, {"A", false}, {"A_3", true}}},
      {"filler fields named '_'", {"_", "_", "_"}, {{"_", false}, {"__2", true}, {"__3", true}}},
      {"a name of 11 bytes is cut to 10", {"ABCDEFGHIJK"}, {{"ABCDEFGHIJ", true}}},
      {"an empty name", {""}, {{"_", true}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<Dbase2Field> fields;
    for (const std::string& name : c.stored) fields.push_back(field(name));
    // One call for the whole table, because repeats show only among the fields passed together.
    const std::vector<FieldName> names = dbase3_field_names(fields);
    // Stops the case on a wrong count, as the loop below indexes `written` by the positions in
    // `names`.
    ASSERT_EQ(names.size(), c.written.size());
    for (std::size_t i = 0; i < names.size(); ++i) {
      EXPECT_EQ(names[i].name, c.written[i].name) << i;
      EXPECT_EQ(names[i].changed, c.written[i].changed) << i;
    }
  }
}

TEST(FieldNames, StoredNameEndsAtTheFirstZeroByte) {
  Dbase2Field f = field("AB");
  // Index 2 keeps the 0x00 that ends "AB".
  f.name[3] = 'X';  // behind the 0x00: not part of the name
  EXPECT_EQ(stored_name(f), "AB");
  const std::vector<FieldName> names = dbase3_field_names({f});
  EXPECT_EQ(names[0].name, "AB");
  // The leftover 'X' must not count as a change either.
  EXPECT_FALSE(names[0].changed);
}

}  // namespace
}  // namespace upgrade::engine
