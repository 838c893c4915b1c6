#include "driver/conversion_files.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "engine/run_time_error.h"
#include "tests/fakes.h"

namespace upgrade::driver {
namespace {

using testing::MemoryFileSystem;
using Fault = MemoryFileSystem::Fault;

// Notes each close and commit with its handle, in order.
class CallLog : public MemoryFileSystem {
 public:
  int close(host::FileHandle file) override {
    calls.push_back("close " + std::to_string(file));
    return MemoryFileSystem::close(file);
  }
  int commit_output(host::OutputName& output) override {
    calls.push_back("commit " + std::to_string(output.file));
    return MemoryFileSystem::commit_output(output);
  }
  std::vector<std::string> calls;
};

struct Pair {
  explicit Pair(std::optional<Fault> fault = std::nullopt) {
    fs.files["IN.DB2"] = testing::bytes("in");
    fs.fault = fault;
    EXPECT_TRUE(files.open_input({.bytes = "IN.DB2"}));
    files.find_output({.bytes = "IN.DBF"});
    EXPECT_TRUE(files.create_output());
    fs.write(files.output(), reinterpret_cast<const std::uint8_t*>("out"), 3);
  }
  CallLog fs;
  ConversionFiles files{fs};
};

// The output is closed before the input, and takes its name last.
TEST(ConversionFiles, CommitClosesTheOutputThenTheInputThenNamesTheOutput) {
  Pair pair;
  const std::string input = std::to_string(pair.files.input());
  const std::string output = std::to_string(pair.files.output());
  EXPECT_TRUE(pair.files.commit());
  EXPECT_EQ(pair.fs.calls,
            (std::vector<std::string>{"close " + output, "close " + input, "commit " + output}));
  EXPECT_EQ(pair.fs.files.at("IN.DBF"), testing::bytes("out"));
  EXPECT_EQ(pair.fs.open_handles(), 0u);
}

TEST(ConversionFiles, FailureOfCommitIsReportedAtItsFileAndLeavesNoOutput) {
  struct Case {
    const char* name;
    Fault fault;
    engine::ErrorSite site;
  } cases[] = {
      {"the output's close", {Fault::CLOSE, 1, 5}, engine::ErrorSite::CLOSE_OUTPUT},
      {"the input's close", {Fault::CLOSE, 2, 5}, engine::ErrorSite::CLOSE_INPUT},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Pair pair(c.fault);
    try {
      (void)pair.files.commit();
      ADD_FAILURE() << "no error";
    } catch (const engine::RunTimeError& error) {
      EXPECT_EQ(error.number, 5);
      EXPECT_EQ(error.site, c.site);
    }
    pair.files.abandon_output();
    EXPECT_EQ(pair.fs.abandons, 1);
    EXPECT_EQ(pair.fs.files.size(), 1u) << "an output or its temporary file is left";
  }
}

// A name the output cannot take is no run-time error: commit says so, and
// the output is abandoned as after one.
TEST(ConversionFiles, ANameTheOutputCannotTakeIsFalse) {
  Pair pair(Fault{Fault::COMMIT, 1, ENAMETOOLONG});
  EXPECT_FALSE(pair.files.commit());
  pair.files.abandon_output();
  EXPECT_EQ(pair.fs.abandons, 1);
  EXPECT_EQ(pair.fs.files.size(), 1u) << "an output or its temporary file is left";
  EXPECT_EQ(pair.fs.open_handles(), 0u);
}

}  // namespace
}  // namespace upgrade::driver
