// Names as the program holds them, turned into paths on a real directory.
#include "host/host_path.h"

#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace upgrade::host {
namespace {

namespace fs = std::filesystem;

class HostPath : public ::testing::Test {
 protected:
  void SetUp() override {
    char name[] = "/tmp/upgrade-host-path-XXXXXX";
    ASSERT_NE(::mkdtemp(name), nullptr);
    root_ = name;
  }
  void TearDown() override {
    if (!previous_.empty()) fs::current_path(previous_);
    fs::remove_all(root_);
  }
  void make_file(const std::string& relative) {
    fs::create_directories((root_ / relative).parent_path());
    std::ofstream(root_ / relative) << "x";
  }
  // The root as a name: every component exists as written.
  std::string at(const std::string& relative) const { return root_.string() + "/" + relative; }
  void enter_root() {
    previous_ = fs::current_path();
    fs::current_path(root_);
  }

  fs::path root_, previous_;
};

TEST_F(HostPath, EachComponentIsMatchedRegardlessOfCase) {
  make_file("Data/Sub/prices.db2");
  make_file("Data/ACG.DB2");
  struct Case {
    std::string name, path;
  } cases[] = {
      {"DATA/SUB/PRICES.DB2", "Data/Sub/prices.db2"},
      {"DATA\\SUB\\PRICES.DB2", "Data/Sub/prices.db2"},
      {"DATA/Sub\\PRICES.DB2", "Data/Sub/prices.db2"},
      {"Data/ACG.DB2", "Data/ACG.DB2"},
      {"data/acg.db2", "Data/ACG.DB2"},
      {"DATA/SUB/../acg.db2", "Data/Sub/../ACG.DB2"},
      {"DATA/./SUB/PRICES.DB2", "Data/./Sub/prices.db2"},
      {"DATA//acg.db2", "Data//ACG.DB2"},
  };
  for (const auto& c : cases) EXPECT_EQ(to_host_path(at(c.name)), at(c.path)) << c.name;
}

TEST_F(HostPath, NameWithoutMatchIsKeptAsWritten) {
  make_file("Data/prices.db2");
  struct Case {
    std::string name, path;
  } cases[] = {
      {"DATA/PRICES.DBF", "Data/PRICES.DBF"},   // to be created beside the input
      {"DATA/NONE/X.DB2", "Data/NONE/X.DB2"},   // in a directory that does not exist
      {"DATA/PRICES.DB2/X", "Data/prices.db2/X"},  // below a file
      {"DATA/PRICES.DB", "Data/PRICES.DB"},     // a prefix is no match
  };
  for (const auto& c : cases) EXPECT_EQ(to_host_path(at(c.name)), at(c.path)) << c.name;
}

TEST_F(HostPath, ExactSpellingWinsThenTheFirstInNameOrder) {
  make_file("abc");
  make_file("aBc");
  make_file("Abc");
  EXPECT_EQ(to_host_path(at("ABC")), at("Abc"));
  EXPECT_EQ(to_host_path(at("aBc")), at("aBc"));
  make_file("ABC");
  EXPECT_EQ(to_host_path(at("ABC")), at("ABC"));
}

TEST_F(HostPath, MatchFoldsAsNamesAreUpperCased) {
  // The program turns ` { } ~ into @ [ ] ^ before the lookup; the files on
  // disk keep their own spelling.
  make_file("data~1.db2");
  make_file("{old}.db2");
  make_file("`q.db2");
  EXPECT_EQ(to_host_path(at("DATA^1.DB2")), at("data~1.db2"));
  EXPECT_EQ(to_host_path(at("[OLD].DB2")), at("{old}.db2"));
  EXPECT_EQ(to_host_path(at("@Q.DB2")), at("`q.db2"));
  make_file("DATA^1.DB2");
  EXPECT_EQ(to_host_path(at("DATA^1.DB2")), at("DATA^1.DB2"));
}

TEST_F(HostPath, CodePage437BytesBecomeUtf8) {
  make_file("m\xC3\xBCller.db2");  // müller.db2
  // 0x81 is ü in code page 437; only ASCII letters fold, so Ü (0x9A) is
  // another name.
  EXPECT_EQ(to_host_path(at("M\x81LLER.DB2")), at("m\xC3\xBCller.db2"));
  EXPECT_EQ(to_host_path(at("M\x9ALLER.DB2")), at("M\xC3\x9CLLER.DB2"));
}

TEST_F(HostPath, LinksAreNamesLikeAnyOther) {
  make_file("target.db2");
  fs::create_symlink("target.db2", root_ / "link.dbf");
  fs::create_symlink("missing", root_ / "dangling.dbf");
  EXPECT_EQ(to_host_path(at("LINK.DBF")), at("link.dbf"));
  EXPECT_EQ(to_host_path(at("DANGLING.DBF")), at("dangling.dbf"));
}

TEST_F(HostPath, RelativeNamesStartInTheCurrentDirectory) {
  make_file("prices.db2");
  make_file("Sub/x.db2");
  enter_root();
  EXPECT_EQ(to_host_path("PRICES.DB2"), "prices.db2");
  EXPECT_EQ(to_host_path("SUB\\X.DB2"), "Sub/x.db2");
  EXPECT_EQ(to_host_path("NEW.DBF"), "NEW.DBF");
}

TEST_F(HostPath, EmptyNameIsNoPath) { EXPECT_EQ(to_host_path(""), std::nullopt); }

}  // namespace
}  // namespace upgrade::host
