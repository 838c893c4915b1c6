// Names as the program holds them, turned into paths on a real directory.
#include "host/lookup/host_path.h"

#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>

#include "tests/temp_dir.h"

namespace upgrade::host {
namespace {

namespace fs = std::filesystem;

// HOST bytes are compared with names on disk as they are, while TYPED bytes are read as code page
// 437 and so can match a UTF-8 name.
FileName host(const std::string& bytes) { return {NameKind::HOST, bytes}; }
FileName typed(const std::string& bytes) { return {NameKind::TYPED, bytes}; }

// Each test gets a directory of its own. The tests need it to keep apart names that differ only in
// letter case, since several put such files side by side.
class HostPath : public ::testing::Test {
 protected:
  // The current directory belongs to the whole process, so a test that entered the root has to go
  // back, or later tests would start from the wrong place. An empty previous_ means that
  // enter_root() was not called.
  void TearDown() override {
    if (!previous_.empty()) fs::current_path(previous_);
  }
  // Creates missing parent folders first, because opening a stream for writing does not.
  void make_file(const std::string& relative) {
    fs::create_directories((root_ / relative).parent_path());
    std::ofstream(root_ / relative) << "x";
  }
  // The root as a name: every component exists as written.
  std::string at(const std::string& relative) const { return root_.string() + "/" + relative; }
  FileName host_at(const std::string& relative) const { return host(at(relative)); }
  FileName typed_at(const std::string& relative) const { return typed(at(relative)); }
  // Call at most once in a test: a second call would save the root itself as the directory to
  // return to.
  void enter_root() {
    previous_ = fs::current_path();
    fs::current_path(root_);
  }

  // Must stay declared before root_, whose initializer reads it; members are initialized in the
  // order of declaration.
  testing::TempDir dir_;
  const fs::path root_ = dir_.path();
  fs::path previous_;
};

// Either separator is accepted and comes out as '/'. The path is not tidied: ".", ".." and the
// empty component of a doubled slash stay where they were.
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
  for (const auto& c : cases) EXPECT_EQ(to_host_path(host_at(c.name)), at(c.path)) << c.name;
  for (const auto& c : cases) EXPECT_EQ(to_host_path(typed_at(c.name)), at(c.path)) << c.name;
}

// Components take their spelling on disk up to the first one that is missing; from there on the
// rest stays as asked for.
TEST_F(HostPath, NameWithoutMatchIsKeptAsWritten) {
  make_file("Data/prices.db2");
  struct Case {
    std::string name, path;
  } cases[] = {
      {"DATA/PRICES.DBF", "Data/PRICES.DBF"},      // to be created beside the input
      {"DATA/NONE/X.DB2", "Data/NONE/X.DB2"},      // in a directory that does not exist
      {"DATA/PRICES.DB2/X", "Data/prices.db2/X"},  // below a file
      {"DATA/PRICES.DB", "Data/PRICES.DB"},        // a prefix is no match
  };
  for (const auto& c : cases) EXPECT_EQ(to_host_path(host_at(c.name)), at(c.path)) << c.name;
  for (const auto& c : cases) EXPECT_EQ(to_host_path(typed_at(c.name)), at(c.path)) << c.name;
}

TEST_F(HostPath, ExactSpellingWinsThenTheFirstInNameOrder) {
  make_file("abc");
  make_file("aBc");
  make_file("Abc");
  // ABC is not there as written, and upper-casing does not change it, so the lowest name in byte
  // order wins: 'A' (0x41) sorts before 'a' (0x61), which puts Abc ahead of aBc and abc.
  EXPECT_EQ(to_host_path(host_at("ABC")), at("Abc"));
  EXPECT_EQ(to_host_path(host_at("aBc")), at("aBc"));
  EXPECT_EQ(to_host_path(typed_at("aBc")), at("aBc"));
  make_file("ABC");
  EXPECT_EQ(to_host_path(host_at("ABC")), at("ABC"));
}

TEST_F(HostPath, AsWrittenThenUpperCasedThenAnyCase) {
  make_file("acg.DB2");
  make_file("ACG.DB2");
  make_file("Acg.dB2");
  for (const auto& name : {host_at("acg.DB2"), typed_at("acg.DB2")})
    EXPECT_EQ(to_host_path(name), at("acg.DB2"));
  // Not on disk as written, but its upper-cased form ACG.DB2 is, so the search ends before Acg.dB2
  // is considered.
  for (const auto& name : {host_at("Acg.db2"), typed_at("Acg.db2")})
    EXPECT_EQ(to_host_path(name), at("ACG.DB2"));
  for (const auto& name : {host_at("Acg.dB2"), typed_at("Acg.dB2")})
    EXPECT_EQ(to_host_path(name), at("Acg.dB2"));
  // Folders go through the same steps as files: Sub is taken as written, while sub is upper-cased
  // to SUB.
  make_file("Sub/x.db2");
  make_file("SUB/x.db2");
  EXPECT_EQ(to_host_path(host_at("Sub/X.DB2")), at("Sub/x.db2"));
  EXPECT_EQ(to_host_path(host_at("sub/X.DB2")), at("SUB/x.db2"));
}

// Only ASCII letters fold; bytes from 0x80 up have to be equal. So the two-byte UTF-8 name does
// not match the Latin-1 file, and comes back as written.
TEST_F(HostPath, HostNamesAreComparedByteForByte) {
  make_file("M\xDCLLER.DB2");       // Latin-1
  make_file("k\x9Aste.db2");        // code page 437
  make_file("\x1B[31m\x7F.db2");    // escape and delete
  make_file("\xE2\x82\xAC 1.db2");  // euro sign and a space
  make_file("a\x01b.db2");
  struct Case {
    std::string name, path;
  } cases[] = {
      {"M\xDCLLER.DB2", "M\xDCLLER.DB2"},
      {"m\xDCller.db2", "M\xDCLLER.DB2"},
      {"K\x9ASTE.DB2", "k\x9Aste.db2"},
      {"\x1B[31M\x7F.DB2", "\x1B[31m\x7F.db2"},
      {"\xE2\x82\xAC 1.DB2", "\xE2\x82\xAC 1.db2"},
      {"A\x01B.DB2", "a\x01b.db2"},
      {"M\xC3\x9CLLER.DB2", "M\xC3\x9CLLER.DB2"},  // UTF-8 is another name
  };
  for (const auto& c : cases) EXPECT_EQ(to_host_path(host_at(c.name)), at(c.path)) << c.name;
}

TEST_F(HostPath, TypedNamesFindUtf8AndCodePage437NamesOnDisk) {
  // 0x9A is U and 0x81 u with umlaut in code page 437, 0x1B the arrow glyph
  // that the screen shows for an escape byte.
  make_file("a/M\xC3\x9CLLER.DB2");
  // The only spelling in b/ at first, so the raw code page bytes are found when no UTF-8 name
  // matches.
  make_file("b/M\x9ALLER.DB2");
  make_file("c/m\xC3\xBCller.db2");
  make_file("d/\x1B[31m\x7F.db2");
  make_file("e/\xE2\x86\x90x.db2");  // the arrow itself, in UTF-8
  make_file("e/\x1Bx.db2");
  struct Case {
    std::string name, path;
  } cases[] = {
      {"a/M\x9ALLER.DB2", "a/M\xC3\x9CLLER.DB2"},
      {"A/m\x9Aller.db2", "a/M\xC3\x9CLLER.DB2"},
      {"b/M\x9ALLER.DB2", "b/M\x9ALLER.DB2"},
      {"B/m\x9Aller.db2", "b/M\x9ALLER.DB2"},
      {"c/M\x81LLER.DB2", "c/m\xC3\xBCller.db2"},
      {"c/M\x9ALLER.DB2", "c/M\xC3\x9CLLER.DB2"},  // only ASCII letters fold
      {"d/\x1B[31M\x7F.DB2", "d/\x1B[31m\x7F.db2"},
      {"e/\x1Bx.db2", "e/\xE2\x86\x90x.db2"},  // as written, in UTF-8, first
  };
  // A typed name that matches nothing still comes back converted: 0x9A becomes the bytes C3 9C in
  // the c/ case.
  for (const auto& c : cases) EXPECT_EQ(to_host_path(typed_at(c.name)), at(c.path)) << c.name;
  // Both spellings on disk: the UTF-8 one is the name as written.
  make_file("b/M\xC3\x9CLLER.DB2");
  EXPECT_EQ(to_host_path(typed_at("b/M\x9ALLER.DB2")), at("b/M\xC3\x9CLLER.DB2"));
}

// No file has the '|' in its name, so the upper-cased form OLD\B.DB2 is tried, and there the
// backslash splits folder from file.
TEST_F(HostPath, VerticalBarSeparatesAfterUpperCasing) {
  make_file("Old/b.db2");
  EXPECT_EQ(to_host_path(host_at("old|b.db2")), at("Old/b.db2"));
  EXPECT_EQ(to_host_path(typed_at("old|b.db2")), at("Old/b.db2"));
}

TEST_F(HostPath, PathsLongerThanAnyDosName) {
  std::string relative;
  // Twelve components of 240 letters and a slash make 2892 bytes, while each component stays below
  // the usual limit of 255.
  for (int i = 0; i < 12; ++i) relative += std::string(240, static_cast<char>('a' + i)) + "/";
  make_file(relative + "x.db2");
  std::string upper = relative + "X.DB2";
  // The cast matters because toupper() is undefined for negative values, which a plain char may
  // hold.
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  ASSERT_GT(at(upper).size(), 2900u);
  EXPECT_EQ(to_host_path(host_at(upper)), at(relative + "x.db2"));
}

TEST_F(HostPath, MatchFoldsAsNamesAreUpperCased) {
  // The program turns ` { } ~ into @ [ ] ^ before the lookup; the files on
  // disk keep their own spelling.
  make_file("data~1.db2");
  make_file("{old}.db2");
  make_file("`q.db2");
  // Each pair differs by 0x20, just as ASCII letters do: '~' is 0x7E and '^' is 0x5E.
  EXPECT_EQ(to_host_path(host_at("DATA^1.DB2")), at("data~1.db2"));
  EXPECT_EQ(to_host_path(host_at("[OLD].DB2")), at("{old}.db2"));
  EXPECT_EQ(to_host_path(typed_at("@Q.DB2")), at("`q.db2"));
  make_file("DATA^1.DB2");
  EXPECT_EQ(to_host_path(host_at("DATA^1.DB2")), at("DATA^1.DB2"));
  EXPECT_EQ(to_host_path(host_at("Data~1.db2")), at("DATA^1.DB2"));  // upper-cased before any case
}

TEST_F(HostPath, LinksAreNamesLikeAnyOther) {
  make_file("target.db2");
  fs::create_symlink("target.db2", root_ / "link.dbf");
  // The target does not exist, so this entry is found only if the lookup goes by the names in the
  // folder and does not follow links.
  fs::create_symlink("missing", root_ / "dangling.dbf");
  EXPECT_EQ(to_host_path(host_at("LINK.DBF")), at("link.dbf"));
  EXPECT_EQ(to_host_path(host_at("DANGLING.DBF")), at("dangling.dbf"));
}

// The result stays relative, with neither the root nor "./" put in front.
TEST_F(HostPath, RelativeNamesStartInTheCurrentDirectory) {
  make_file("prices.db2");
  make_file("Sub/x.db2");
  enter_root();
  EXPECT_EQ(to_host_path(host("PRICES.DB2")), "prices.db2");
  EXPECT_EQ(to_host_path(host("SUB\\X.DB2")), "Sub/x.db2");
  EXPECT_EQ(to_host_path(typed("sub\\x.db2")), "Sub/x.db2");
  EXPECT_EQ(to_host_path(host("NEW.DBF")), "NEW.DBF");
}

// The file on disk is prices.db2, so a lookup would change the name, as the HOST name with the
// same bytes shows.
TEST_F(HostPath, FoundNameIsThePathAsItStands) {
  make_file("prices.db2");
  const FileName found = {NameKind::FOUND, at("PRICES.DB2")};
  EXPECT_EQ(to_host_path(found), at("PRICES.DB2"));
  EXPECT_EQ(to_host_path(host_at("PRICES.DB2")), at("prices.db2"));
}

// The result is no value rather than an empty path, so callers have to test it before use.
TEST_F(HostPath, EmptyNameIsNoPath) {
  EXPECT_EQ(to_host_path(host("")), std::nullopt);
  EXPECT_EQ(to_host_path(typed("")), std::nullopt);
}

}  // namespace
}  // namespace upgrade::host
