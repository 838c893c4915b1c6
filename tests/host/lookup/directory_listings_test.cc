// The directories the name lookup reads, kept for a run: each read once, the
// run's own new files found, and a whole folder converted with one reading.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "driver/program.h"
#include "host/lookup/host_path.h"
#include "host/lookup/path_walk.h"
#include "host/posix/posix_file_system.h"
#include "host/posix/posix_folders.h"
#include "tests/dbase2_builder.h"
#include "tests/expected_conversion.h"
#include "tests/fakes.h"
#include "tests/message_texts.h"
#include "tests/program_run.h"
#include "tests/temp_dir.h"

namespace upgrade::host {
namespace {

using testing::TempDir;

FileName host(const std::string& bytes) { return {NameKind::HOST, bytes}; }

// The host's folders, each reading of one counted.
class CountingFolders : public Folders {
 public:
  const PathSyntax& syntax() const override { return host_folders().syntax(); }
  std::optional<std::string> spelling(const std::string& prefix, const std::string& component) override {
    return host_folders().spelling(prefix, component);
  }
  std::optional<FolderState> state(const std::string& folder) override {
    return host_folders().state(folder);
  }
  std::optional<NameList> list(const std::string& folder) override {
    ++listed;
    return host_folders().list(folder);
  }
  std::size_t spellings_cheaper_than_listing(const std::string& folder, const FolderState& state) override {
    return host_folders().spellings_cheaper_than_listing(folder, state);
  }
  int listed = 0;
};
FileName typed(const std::string& bytes) { return {NameKind::TYPED, bytes}; }

TEST(DirectoryListings, EachDirectoryIsReadOnceAndMatchesAsAFreshLookup) {
  TempDir dir;
  for (const char* name : {"prices.db2", "Prices.DB2", "ACG.DB2", "m\xC3\xBCller.db2", "sub"}) {
    if (std::string(name) == "sub") {
      std::filesystem::create_directory(dir / name);
    } else {
      dir.write(name, "x");
    }
  }
  dir.write("sub/Inner.db2", "x");
  const std::string root = dir.path().string() + "/";
  const FileName names[] = {
      host(root + "PRICES.DB2"),      host(root + "prices.DB2"),    host(root + "acg.db2"),
      typed(root + "M\x81LLER.DB2"),  host(root + "SUB/INNER.DB2"), host(root + "sub/../ACG.DB2"),
      host(root + "./Sub/inner.DB2"), host(root + "NEW.DBF"),       typed(root + "prices.db2")};
  FolderListings listings(host_folders());
  for (const FileName& name : names)
    EXPECT_EQ(to_host_path(name, listings), to_host_path(name)) << name.bytes;
  // The root and sub, whatever the spelling of their paths.
  EXPECT_EQ(listings.directories_read(), 2);
}

TEST(DirectoryListings, AFileTheRunNamesIsFoundInAnyCase) {
  TempDir dir;
  dir.write("a.db2", "x");
  const std::string root = dir.path().string() + "/";
  FolderListings listings(host_folders());
  EXPECT_EQ(to_host_path(host(root + "new.dbf"), listings), root + "new.dbf");  // nothing there yet
  struct stat info;
  ASSERT_EQ(::stat(dir.path().c_str(), &info), 0);
  const FolderIdentity folder = folder_state(info).identity;
  dir.write("NEW.DBF", "x");
  listings.add(folder, "NEW.DBF");
  listings.add(folder, "a.db2");  // replaced: listed once
  EXPECT_EQ(to_host_path(host(root + "new.dbf"), listings), root + "NEW.DBF");
  EXPECT_EQ(to_host_path(typed(root + "New.Dbf"), listings), root + "NEW.DBF");
  EXPECT_EQ(to_host_path(host(root + "A.DB2"), listings), root + "a.db2");
  EXPECT_EQ(listings.directories_read(), 1);
}

// The whole program over the real file system, in a folder of many files
// named in another letter case than on disk: one reading of the folder.
TEST(DirectoryListings, AWholeFolderIsConvertedWithOneReadingOfIt) {
  TempDir dir;
  const std::vector<std::uint8_t> input =
      testing::dbase2_header({.record_count = 0, .fields = {{"NAME", 'C', 3}}});
  std::vector<std::string> arguments;
  const std::string root = dir.path().string() + "/";
  for (int i = 0; i < 200; ++i) {
    std::string name = "table";
    name += std::to_string(i);
    dir.write(name + ".db2", input);
    std::string upper = "TABLE";
    upper += std::to_string(i);
    arguments.push_back(root + upper + ".DB2");
  }
  // The output of the first, named later in another case: refused as a DBF
  // name, as a second run would refuse it, not reported missing.
  arguments.push_back(root + "table0.dbf");
  testing::FakeTerminal terminal(false);
  testing::CapturedOutput standard_output;
  CountingFolders folders;
  PosixFileSystem file_system(folders);
  const int status = testing::run_program(terminal, file_system, standard_output, arguments);
  EXPECT_EQ(status, 1);
  EXPECT_EQ(folders.listed, 1);
  const auto expected = testing::expected_dbase3(input);
  for (int i = 0; i < 200; ++i) {
    std::string name = "TABLE";
    name += std::to_string(i);
    ASSERT_EQ(dir.read(name + ".DBF"), expected) << name;
  }
  EXPECT_EQ(dir.names().size(), 400u);
  EXPECT_TRUE(terminal.output.ends_with(
      testing::english_text(&console::Messages::MSG_DBF_ELSEWHERE) + "\n" + root + "table0.dbf" +
      testing::english_text(&console::Messages::MSG_NOT_CONVERTED) + "\n\n" +
      testing::english_text(&console::Messages::MSG_SUMMARY_CONVERTED) + "200" +
      testing::english_text(&console::Messages::MSG_SUMMARY_REFUSED) + "1\n"))
      << terminal.output;
}

}  // namespace
}  // namespace upgrade::host
