// The real program over real dBase II files and the shipped sample: each
// output must be exactly the dBase III file worked out from its input.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>

#include "console/messages.h"
#include "examples/sample_database.h"
#include "tests/compat/converted_files.h"
#include "tests/compat/dbase_files.h"
#include "tests/expected_conversion.h"
#include "tests/message_texts.h"

namespace upgrade::compat {
namespace {

// Where two files first part, or "" when they are the same.
std::string first_difference(const Bytes& actual, const Bytes& expected) {
  const std::size_t common = std::min(actual.size(), expected.size());
  for (std::size_t i = 0; i < common; ++i) {
    if (actual[i] != expected[i]) {
      char text[96];
      std::snprintf(text, sizeof text, "byte %zu is 0x%02X, expected 0x%02X", i, actual[i], expected[i]);
      return text;
    }
  }
  if (actual.size() != expected.size()) {
    return "length " + std::to_string(actual.size()) + ", expected " + std::to_string(expected.size());
  }
  return "";
}

// Facts about each input, as its description records them (SOURCES.md; the
// sample's from its generator): file size, fields, records, the date bytes
// 3, 4, 5 (month, day, year - 1900), the record length word, 1 + the sum of
// the field lengths, and where 0x1A follows the last record.
struct Facts {
  const char* name;
  std::size_t size;
  int fields;
  int records;
  int month, day, year;
  int record_length;
  int fields_width;
  std::size_t end_mark;
};

const Facts FACTS[] = {
    {"ACG.DB2", 1536, 29, 2, 8, 27, 84, 400, 400, 1321},
    {"TENANT.DB2", 6144, 32, 14, 9, 12, 84, 371, 371, 5715},
    {"STATEMNT.DB2", 1024, 15, 0, 9, 12, 84, 371, 1000, 521},
    {"SAMFILE.DB2", 2048, 3, 99, 0, 0, 0, 15, 15, 2006},
    {"STORIES.DB2", 4096, 2, 52, 2, 18, 84, 50, 50, 3121},
    {"EMPBAK1.DB2", 1024, 6, 3, 7, 12, 82, 40, 40, 641},
    {"JOINPAY3.DB2", 1536, 12, 7, 1, 1, 80, 102, 102, 1235},
    {"CUSTOMERS.DB2", 4608, 11, 36, 11, 23, 84, 110, 110, 4481},
};

void PrintTo(const Facts& facts, std::ostream* out) { *out << facts.name; }

class ConvertedFile : public ::testing::TestWithParam<Facts> {
 protected:
  void SetUp() override {
    input = read_file(source_of(GetParam().name));
    run = convert_copy(GetParam().name, dir);
    const auto output_path = dir.path() / output_name_of(GetParam().name);
    ASSERT_TRUE(std::filesystem::exists(output_path)) << run.standard_output;
    output = read_file(output_path);
  }

  TempDir dir;
  Bytes input, output;
  DetachedRun run{};
};

TEST_P(ConvertedFile, CompletesWithItsClosingLineOnStandardOutput) {
  EXPECT_EQ(run.status, 0) << run.standard_output;
  // Standard output redirected takes the dialogue, which ends with the
  // closing line; nothing goes to standard error.
  EXPECT_TRUE(run.standard_output.ends_with(testing::english_text(&console::Messages::MSG_CONVERTED) + "\n"))
      << run.standard_output;
  EXPECT_EQ(run.standard_output.find("Runtime error"), std::string::npos);
  EXPECT_EQ(run.standard_error, "");
}

TEST_P(ConvertedFile, OutputIsTheConvertedHeaderAndTheCopiedRecordArea) {
  EXPECT_EQ(first_difference(output, testing::expected_dbase3(input)), "");
}

TEST_P(ConvertedFile, OutputHeaderCarriesTheKnownFacts) {
  const Facts& f = GetParam();
  ASSERT_EQ(input.size(), f.size);
  ASSERT_EQ(input.at(0), 0x02);
  // Every table with records counts the flag byte in its record length, and
  // its end mark follows the declared records.
  ASSERT_EQ(input.at(f.end_mark), 0x1A);
  ASSERT_EQ(f.end_mark, 521u + static_cast<std::size_t>(f.records) * f.record_length);
  if (f.records > 0) {
    ASSERT_EQ(f.record_length, f.fields_width);
  }

  const unsigned header_size = 32u * f.fields + 33u;
  ASSERT_GE(output.size(), header_size);
  EXPECT_EQ(output[0], 0x03);
  EXPECT_EQ((std::vector<int>{output[1], output[2], output[3]}), (std::vector<int>{f.year, f.month, f.day}));
  EXPECT_EQ(output[4] | output[5] << 8 | output[6] << 16 | output[7] << 24, f.records);
  EXPECT_EQ(output[8] | output[9] << 8, static_cast<int>(header_size));
  // An empty table's stray record length is replaced by one that fits its
  // fields.
  EXPECT_EQ(output[10] | output[11] << 8, f.fields_width);
  EXPECT_EQ(output[29], 0x01);  // code page 437
  EXPECT_EQ(output[header_size - 1], 0x0D);
  // The declared records, the input's from offset 521 on, then one end mark
  // and nothing else: no leftovers of the last sector.
  const std::size_t records_end = header_size + static_cast<std::size_t>(f.records) * f.record_length;
  ASSERT_EQ(output.size(), records_end + 1);
  EXPECT_TRUE(std::equal(output.begin() + header_size, output.begin() + records_end, input.begin() + 521));
  EXPECT_EQ(output.back(), 0x1A);
}

INSTANTIATE_TEST_SUITE_P(RealAndSample, ConvertedFile, ::testing::ValuesIn(FACTS), [](const auto& info) {
  return std::string(info.param.name).substr(0, std::string(info.param.name).find('.'));
});

TEST(SampleDatabase, CommittedFileIsWhatTheGeneratorWrites) {
  EXPECT_EQ(first_difference(read_file(sample_file()), examples::sample_database()), "")
      << "regenerate it with make_sample examples/CUSTOMERS.DB2";
}

}  // namespace
}  // namespace upgrade::compat
