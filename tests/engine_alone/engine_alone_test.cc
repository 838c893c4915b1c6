// The engine built and run alone, over an in-memory file system: no console,
// no terminal, no driver. It reads the header of each real dBase II file and
// of the sample into its plain value and converts the file as the expected
// conversion says.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "engine/conversion.h"
#include "host/file_system.h"
#include "tests/expected_conversion.h"

namespace upgrade::engine {
namespace {

using Bytes = std::vector<std::uint8_t>;

// One input and one output in memory.
class TwoFiles : public host::FileSystem {
 public:
  static constexpr host::FileHandle INPUT = 3, OUTPUT = 4;

  explicit TwoFiles(Bytes input) : input_(std::move(input)) {}

  std::optional<host::FileHandle> open_input(const host::FileName&) override { return INPUT; }
  host::FileName found_name(const host::FileName& name) override { return name; }
  host::OutputName find_output(const host::FileName& name, host::FileHandle) override {
    host::OutputName output;
    output.path = name.bytes;
    return output;
  }
  bool create_output(host::OutputName& output) override {
    output.file = OUTPUT;
    return true;
  }
  host::IoResult read(host::FileHandle file, std::uint8_t* buffer, std::size_t count) override {
    if (file != INPUT) return {0, EBADF};
    const std::size_t n = std::min(count, input_.size() - offset_);
    std::copy_n(input_.begin() + static_cast<std::ptrdiff_t>(offset_), n, buffer);
    offset_ += n;
    return {n, 0};
  }
  host::IoResult write(host::FileHandle file, const std::uint8_t* buffer, std::size_t count) override {
    if (file != OUTPUT) return {0, EBADF};
    output.insert(output.end(), buffer, buffer + count);
    return {count, 0};
  }
  int close(host::FileHandle file) override {
    closed.push_back(file);
    return 0;
  }

  Bytes output;
  std::vector<host::FileHandle> closed;

 private:
  Bytes input_;
  std::size_t offset_ = 0;
};

Bytes read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The sample and every real file.
std::vector<std::filesystem::path> inputs() {
  std::vector<std::filesystem::path> paths;
  for (const auto& entry : std::filesystem::directory_iterator(UPGRADE_REAL_DATA_DIR)) {
    if (entry.path().extension() == ".DB2") paths.push_back(entry.path());
  }
  std::sort(paths.begin(), paths.end());
  paths.insert(paths.begin(), UPGRADE_SAMPLE_FILE);
  return paths;
}

TEST(EngineAlone, ReadsTheHeaderAndConvertsEachRealFile) {
  const auto paths = inputs();
  ASSERT_GT(paths.size(), 1u) << "no real files in " << UPGRADE_REAL_DATA_DIR;
  for (const auto& path : paths) {
    SCOPED_TRACE(path.filename().string());
    const Bytes input = read_file(path);
    ASSERT_GE(input.size(), DBASE2_HEADER_SIZE);
    TwoFiles files(input);
    Conversion conversion(files);
    ASSERT_EQ(conversion.start_input(TwoFiles::INPUT), InputCheck::DBASE2);

    // The header as the file holds it: the words at 1 and 6, and one field
    // per descriptor place up to the terminator.
    const Dbase2Header& header = conversion.state().input;
    EXPECT_EQ(header.record_count, input[1] | input[2] << 8);
    EXPECT_EQ(header.record_length, input[6] | input[7] << 8);
    std::size_t place = 8;
    for (const Dbase2Field& field : header.fields) {
      EXPECT_TRUE(std::equal(field.name.begin(), field.name.end(),
                             input.begin() + static_cast<std::ptrdiff_t>(place)));
      EXPECT_EQ(field.type, input[place + 11]);
      EXPECT_EQ(field.length, input[place + 12]);
      EXPECT_EQ(field.decimals, input[place + 15]);
      place += 16;
    }
    EXPECT_EQ(input[place], FIELD_TERMINATOR);

    conversion.start_output(TwoFiles::OUTPUT);
    conversion.convert_header();
    EXPECT_EQ(conversion.convert_fields(), 32 * header.fields.size() + 33);
    conversion.copy_records();
    EXPECT_EQ(files.output, testing::expected_dbase3(input));
    EXPECT_TRUE(files.closed.empty()) << "the files belong to the caller";
  }
}

// The sample's date, stored as month, day, year: 23.11.1984.
TEST(EngineAlone, DateAsTheReportShowsIt) {
  TwoFiles files(read_file(UPGRADE_SAMPLE_FILE));
  Conversion conversion(files);
  ASSERT_EQ(conversion.start_input(TwoFiles::INPUT), InputCheck::DBASE2);
  EXPECT_EQ(conversion.state().input.day, 23);
  EXPECT_EQ(conversion.state().input.month, 11);
  EXPECT_EQ(conversion.state().input.year, 84);
}

}  // namespace
}  // namespace upgrade::engine
