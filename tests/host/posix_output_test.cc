// How the POSIX file system makes an output: a new one has no name until it
// is committed, a file that takes the name meanwhile is replaced as a rename
// replaces it, and the folder kept from one file for the next is left when
// its path has come to lead elsewhere.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "host/posix/posix_file_system.h"
#include "tests/temp_dir.h"

namespace upgrade::host {
namespace {

using testing::TempDir;
namespace fs = std::filesystem;

const std::vector<std::uint8_t> OUTPUT_BYTES = {'n', 'e', 'w', 0x1A};

FileName found(const fs::path& path) { return {NameKind::FOUND, path.string()}; }

// One file's run as the program makes it: the input opened, the same-file
// check, the output begun and written; `before_commit` runs while the
// written output is closed and not yet committed.
template <typename BeforeCommit>
int convert(PosixFileSystem& file_system, const fs::path& input, const fs::path& output,
            BeforeCommit before_commit) {
  const auto in = file_system.open_input(found(input));
  if (!in) return -1;
  OutputName out = file_system.find_output(found(output), *in);
  EXPECT_FALSE(out.is_input);
  if (!file_system.create_output(out)) return -1;
  EXPECT_EQ(file_system.write(out.file, OUTPUT_BYTES.data(), OUTPUT_BYTES.size()).count, OUTPUT_BYTES.size());
  EXPECT_EQ(file_system.close(out.file), 0);
  EXPECT_EQ(file_system.close(*in), 0);
  before_commit();
  const int error = file_system.commit_output(out);
  if (error != 0) file_system.abandon_output(out);
  return error;
}

TEST(PosixOutput, ANewOutputTakesItsNameOnlyWhenCommitted) {
  for (const bool commit : {true, false}) {
    SCOPED_TRACE(commit ? "committed" : "abandoned");
    TempDir dir;
    dir.write("A.DB2", "input");
    PosixFileSystem file_system;
    const auto in = file_system.open_input(found(dir / "A.DB2"));
    ASSERT_TRUE(in);
    OutputName out = file_system.find_output(found(dir / "A.DBF"), *in);
    ASSERT_TRUE(file_system.create_output(out));
    ASSERT_EQ(file_system.write(out.file, OUTPUT_BYTES.data(), OUTPUT_BYTES.size()).count,
              OUTPUT_BYTES.size());
    ASSERT_EQ(file_system.close(out.file), 0);
    EXPECT_FALSE(fs::exists(dir / "A.DBF")) << "named before the commit";
#ifdef UPGRADE_PORTABLE_POSIX
    // Without a file that has no name, the output is a temporary one beside
    // its own name until the commit.
    const std::vector<std::string> before = dir.names();
    ASSERT_EQ(before.size(), 2u);
    EXPECT_EQ(before[0].size(), std::string(".A.DBF.xxxxxx").size()) << before[0];
    EXPECT_TRUE(before[0].starts_with(".A.DBF.")) << before[0];
    EXPECT_EQ(before[1], "A.DB2");
#endif
    if (commit) {
      EXPECT_EQ(file_system.commit_output(out), 0);
      EXPECT_EQ(dir.read("A.DBF"), OUTPUT_BYTES);
      EXPECT_EQ(dir.names(), (std::vector<std::string>{"A.DB2", "A.DBF"}));
    } else {
      file_system.abandon_output(out);
      EXPECT_EQ(dir.names(), std::vector<std::string>{"A.DB2"}) << "something was left";
    }
    file_system.close(*in);
  }
}

TEST(PosixOutput, WhatTakesTheNameMeanwhileIsReplaced) {
  // A file, or a link, that appears at the output's name while a new output
  // is written: the commit replaces it, as a rename would, and leaves no
  // temporary name behind. A folder there cannot be replaced: the commit
  // fails, and nothing of the output is left.
  struct Case {
    const char* what;
    void (*make)(const fs::path& at);
    bool replaced;
  };
  const Case cases[] = {
      {"a file", [](const fs::path& at) { std::ofstream(at) << "old"; }, true},
      {"a link", [](const fs::path& at) { fs::create_symlink("elsewhere", at); }, true},
      {"a folder", [](const fs::path& at) { fs::create_directory(at); }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    dir.write("A.DB2", "input");
    PosixFileSystem file_system;
    const int error = convert(file_system, dir / "A.DB2", dir / "A.DBF", [&] { c.make(dir / "A.DBF"); });
    EXPECT_EQ(dir.names(), (std::vector<std::string>{"A.DB2", "A.DBF"})) << "a temporary name was left";
    if (c.replaced) {
      EXPECT_EQ(error, 0);
      EXPECT_FALSE(fs::is_symlink(dir / "A.DBF"));
      EXPECT_EQ(dir.read("A.DBF"), OUTPUT_BYTES);
    } else {
      EXPECT_NE(error, 0);
      EXPECT_TRUE(fs::is_directory(dir / "A.DBF"));
    }
  }
}

TEST(PosixOutput, TheFolderKeptFromTheLastFileIsLeftWhenItsPathLeadsElsewhere) {
  // D leads to X for the first file and to Y for the second: the second
  // output goes where its name leads now.
  TempDir dir;
  fs::create_directory(dir / "X");
  fs::create_directory(dir / "Y");
  dir.write("X/A.DB2", "input");
  dir.write("Y/B.DB2", "input");
  fs::create_directory_symlink("X", dir / "D");
  PosixFileSystem file_system;
  ASSERT_EQ(convert(file_system, dir / "D/A.DB2", dir / "D/A.DBF", [] {}), 0);
  fs::remove(dir / "D");
  fs::create_directory_symlink("Y", dir / "D");
  ASSERT_EQ(convert(file_system, dir / "D/B.DB2", dir / "D/B.DBF", [] {}), 0);
  EXPECT_EQ(testing::read_bytes(dir / "Y/B.DBF"), OUTPUT_BYTES);
  EXPECT_FALSE(fs::exists(dir / "X/B.DBF")) << "made in the folder the path led to before";
  EXPECT_EQ(testing::read_bytes(dir / "X/A.DBF"), OUTPUT_BYTES);
}

}  // namespace
}  // namespace upgrade::host
