// The name lookup over folders in memory: the lookup steps, a folder that
// cannot be read, the roots and separators of Windows, and the listings
// kept for a run, on both hosts' path syntaxes.
#include "host/lookup/path_walk.h"

#include <gtest/gtest.h>

#include <string>

#include "host/posix/path_syntax.h"
#include "host/windows/path_syntax.h"
#include "tests/memory_folders.h"

namespace upgrade::host {
namespace {

using testing::MemoryFolders;

FileName host(const std::string& bytes) { return {NameKind::HOST, bytes}; }
FileName typed(const std::string& bytes) { return {NameKind::TYPED, bytes}; }
FileName found(const std::string& bytes) { return {NameKind::FOUND, bytes}; }
FileName beside(const std::string& bytes) { return {NameKind::BESIDE, bytes}; }

struct Case {
  FileName name;
  std::string path;
};

TEST(PathWalk, EachStepOnAHostThatMatchesBytes) {
  // Whether the folders are read, or each spelling of an ASCII name is
  // asked for instead: the same names found.
  for (const std::size_t spellings : {std::size_t{0}, std::size_t{1} << 20}) {
    SCOPED_TRACE(spellings == 0 ? "folders read" : "spellings asked for");
    MemoryFolders folders(POSIX_PATHS, false);
    folders.spellings_worth_asking = spellings;
    for (const char* file :
         {"Data/Sub/prices.db2", "Data/ACG.DB2", "Data/acg.db2", "Data/Ledger.db2", "Data/lEDGER.db2",
          "Data/data~1.db2", "Data/m\xC3\xBCller.db2", "Old/b.db2", "/abs/File.db2"}) {
      folders.add_file(file);
    }
    const Case cases[] = {
        {host("Data/acg.db2"), "Data/acg.db2"},                   // as written
        {host("Data/aCg.db2"), "Data/ACG.DB2"},                   // upper-cased
        {host("DATA/SUB/PRICES.DB2"), "Data/Sub/prices.db2"},     // any case
        {host("data/ledger.DB2"), "Data/Ledger.db2"},             // any case: the first in byte order
        {host("DATA\\DATA^1.DB2"), "Data/data~1.db2"},            // folded as upper-cased
        {typed("DATA/M\x81LLER.DB2"), "Data/m\xC3\xBCller.db2"},  // code page 437 against UTF-8
        {host("old|b.db2"), "Old/b.db2"},                         // '|' upper-cases to '\'
        {host("DATA/SUB/../acg.db2"), "Data/Sub/../acg.db2"},
        {host("/ABS/FILE.DB2"), "/abs/File.db2"},
        {host("DATA/NEW.DBF"), "Data/NEW.DBF"},     // nothing there: as written
        {typed("NEW\x81.DBF"), "NEW\xC3\xBC.DBF"},  // a typed one in UTF-8
        {found("data/ACG.DB2"), "data/ACG.DB2"},    // not looked up again
    };
    for (const Case& c : cases) {
      FolderListings listings(folders);
      EXPECT_EQ(to_host_path(c.name, listings), c.path) << c.name.bytes;
    }
    FolderListings listings(folders);
    EXPECT_EQ(to_host_path(host(""), listings), std::nullopt);
  }
}

TEST(PathWalk, LookupsAskForFewSpellingsUntilTheFoldersBudgetIsSpent) {
  // ASCII names are looked up by asking for their spellings while those
  // asked for in the folder stay within what the host finds worth asking
  // for; the lookup past that, or one of a name with a non-ASCII character,
  // reads the folder, once.
  struct Case {
    FileName name;
    std::size_t worth_asking;
    int lists[3];  // after each of three lookups
    std::string path;
  };
  const Case cases[] = {
      {host("LEDGER.DB2"), 512, {0, 0, 1}, "Ledger.db2"},                 // 8 letters: 256 spellings
      {host("LEDGER.DB2"), 400, {0, 1, 1}, "Ledger.db2"},                 // 144 left for the second
      {host("LEDGER.DB2"), 255, {1, 1, 1}, "Ledger.db2"},                 // one too many
      {host("DATA^1.DB2"), 512, {0, 0, 0}, "data~1.db2"},                 // '^' is spelled '~' too: 128
      {typed("M\x81LLER.DB2"), 1 << 20, {1, 1, 1}, "m\xC3\xBCller.db2"},  // not ASCII
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name.bytes + " with " + std::to_string(c.worth_asking));
    MemoryFolders folders(POSIX_PATHS, false);
    for (const char* file : {"Ledger.db2", "lEDGER.db2", "data~1.db2", "m\xC3\xBCller.db2"}) {
      folders.add_file(file);
    }
    folders.spellings_worth_asking = c.worth_asking;
    FolderListings listings(folders);
    for (const int lists : c.lists) {
      EXPECT_EQ(to_host_path(c.name, listings), c.path);
      EXPECT_EQ(folders.lists, lists);
    }
  }
}

TEST(PathWalk, AFolderThatCannotBeReadFindsOnlyExactNames) {
  MemoryFolders folders(POSIX_PATHS, false);
  folders.add_file("Locked/FILE.DB2");
  folders.add_file("Locked/other.db2");
  folders.make_unreadable("Locked");
  FolderListings listings(folders);
  EXPECT_EQ(to_host_path(host("LOCKED/file.db2"), listings), "Locked/FILE.DB2");
  EXPECT_EQ(to_host_path(host("LOCKED/OTHER.DB2"), listings), "Locked/OTHER.DB2");
  EXPECT_EQ(to_host_path(host("Locked/other.db2"), listings), "Locked/other.db2");
}

TEST(PathWalk, WindowsRootsAndSeparators) {
  MemoryFolders folders(windows::WINDOWS_PATHS, true);
  for (const char* file : {"C:\\Data\\Prices.db2", "C:\\Data\\data~1.db2", "C:\\Top.db2",
                           "\\\\SERVER\\SHARE\\Old\\A.DB2", "Sub\\x.db2", "\\\\?\\C:\\Long\\B.DB2"}) {
    folders.add_file(file);
  }
  const Case cases[] = {
      {host("c:\\data\\prices.db2"), "c:\\Data\\Prices.db2"},  // the root as written
      {host("C:/DATA/PRICES.DB2"), "C:\\Data\\Prices.db2"},
      {host("C:\\DATA\\DATA^1.DB2"), "C:\\Data\\data~1.db2"},  // folded, which the host does not
      {host("c:top.DB2"), "c:Top.db2"},                        // the current folder of the drive
      {host("//server/share/OLD/a.db2"), "\\\\server\\share\\Old\\A.DB2"},
      {host("\\\\?\\C:\\LONG\\b.db2"), "\\\\?\\C:\\Long\\B.DB2"},
      {host("SUB|X.DB2"), "Sub\\x.db2"},
      {host("C:\\DATA\\NEW.DBF"), "C:\\Data\\NEW.DBF"},
      {host("c:"), "c:"},
      {host("\\\\SERVER\\SHARE\\"), "\\\\SERVER\\SHARE\\"},
      {found("C:/Data/Prices.db2"), "C:\\Data\\Prices.db2"},
  };
  for (const Case& c : cases) {
    FolderListings listings(folders);
    EXPECT_EQ(to_host_path(c.name, listings), c.path) << c.name.bytes;
  }
}

// A batch looks up many names in one folder under several spellings of its
// path: it is read once, on either host.
TEST(PathWalk, AFolderIsReadOnceForABatch) {
  struct Host {
    const PathSyntax& syntax;
    bool matches_letter_case;
    const char* folder;
    const char* spellings[2];
  } hosts[] = {
      {POSIX_PATHS, false, "data/", {"DATA/", "./Data/"}},
      {windows::WINDOWS_PATHS, true, "C:\\Data\\", {"C:\\DATA\\", "c:/data/"}},
  };
  for (const Host& h : hosts) {
    // Folders read, a budget of spellings spent during the batch, and one
    // that lasts.
    for (const std::size_t spellings : {std::size_t{0}, std::size_t{300}, std::size_t{1} << 20}) {
      MemoryFolders folders(h.syntax, h.matches_letter_case);
      folders.spellings_worth_asking = h.matches_letter_case ? 0 : spellings;
      for (int i = 0; i < 50; ++i)
        folders.add_file(h.folder + std::string("t~") + std::to_string(i) + ".db2");
      FolderListings listings(folders);
      for (int i = 0; i < 50; ++i) {
        const std::string name = std::string(h.spellings[i % 2]) + "T^" + std::to_string(i) + ".DB2";
        const auto path = to_host_path(host(name), listings);
        ASSERT_TRUE(path);
        EXPECT_TRUE(path->ends_with("t~" + std::to_string(i) + ".db2")) << *path;
      }
      // The current folder, for the folder's own name, on the host that
      // matches bytes; the folder itself on both; none while the budget
      // lasts.
      const int read = h.matches_letter_case ? 1 : spellings == std::size_t{1} << 20 ? 0 : 2;
      EXPECT_EQ(listings.directories_read(), read) << h.folder;
      EXPECT_EQ(folders.lists, listings.directories_read()) << h.folder;
    }
  }
}

// A name on POSIX holds any byte but '/': a name that exists as written is
// the file found, and only the later steps read '\' (or '|', upper-cased) as
// a separator. The output's name beside a found input is one name, taken
// exactly as written: a file whose name differs in letter case is another.
TEST(PathWalk, ABackslashSeparatesOnlyWhereTheNameIsNotThereAsWritten) {
  MemoryFolders folders(POSIX_PATHS, false);
  for (const char* file :
       {"a|b.db2", "a\\b.db2", "a/b.db2", "a/B.DBF", "Old/b.db2", "Old/c.dbf", "x\\Y/z.db2"}) {
    folders.add_file(file);
  }
  const Case cases[] = {
      {host("a|b.db2"), "a|b.db2"},
      {host("a\\b.db2"), "a\\b.db2"},
      {host("A|B.DB2"), "a/b.db2"},  // not there as written: the upper-cased name's folders
      {host("A\\b.db2"), "a/b.db2"},
      {host("x\\Y/Z.DB2"), "x\\Y/z.db2"},  // a folder whose name holds '\'
      {host("old|b.db2"), "Old/b.db2"},
      {beside("A\\B.DBF"), "A\\B.DBF"},  // beside a|b.db2, not in a/
      {beside("a/b.dbf"), "a/b.dbf"},
      {beside("Old/C.DBF"), "Old/C.DBF"},
      {beside("Old/X\\C.DBF"), "Old/X\\C.DBF"},
  };
  for (const Case& c : cases) {
    FolderListings listings(folders);
    EXPECT_EQ(to_host_path(c.name, listings), c.path) << c.name.bytes;
  }
}

// The first lookup in a folder goes through its names, later ones through
// an index of them: one listing for the whole table finds what a listing a
// name does.
TEST(PathWalk, LookupsThroughTheIndexFindWhatTheFirstLookupFinds) {
  MemoryFolders folders(POSIX_PATHS, false);
  for (const char* file :
       {"Data/ACG.DB2", "Data/acg.db2", "Data/Ledger.db2", "Data/lEDGER.db2", "Data/data~1.db2",
        "Data/m\xC3\xBCller.db2", "Data/M\xFCLLER.DB2", "Data/new.dbf"}) {
    folders.add_file(file);
  }
  const FileName names[] = {host("DATA/aCg.db2"),        host("data/ledger.DB2"),    host("DATA\\DATA^1.DB2"),
                            typed("DATA/M\x81LLER.DB2"), host("DATA/M\xFCLLER.db2"), host("DATA/NEW.DBF"),
                            host("DATA/MISSING.DBF"),    typed("data/ledger.db2"),   host("data/new.DBF")};
  FolderListings kept(folders);
  for (const FileName& name : names) {
    FolderListings fresh(folders);
    EXPECT_EQ(to_host_path(name, kept), to_host_path(name, fresh)) << name.bytes;
  }
}

// A file the run makes after its folder was read: found in the kept
// listing, which the run's own change does not have read again.
TEST(PathWalk, AFileTheRunNamesIsFoundInTheKeptListing) {
  struct Host {
    const PathSyntax& syntax;
    bool matches_letter_case;
    std::string folder, made, asked, found;
  } hosts[] = {
      {POSIX_PATHS, false, "Data", "Data/Made.dbf", "DATA/made.DBF", "Data/Made.dbf"},
      {windows::WINDOWS_PATHS, true, "C:\\Data", "C:\\Data\\m~de.dbf", "C:\\DATA\\M^DE.DBF",
       "C:\\Data\\m~de.dbf"},
  };
  for (const Host& h : hosts) {
    MemoryFolders folders(h.syntax, h.matches_letter_case);
    folders.add_file(h.folder + h.syntax.separator + "old.db2");
    FolderListings listings(folders);
    EXPECT_EQ(to_host_path(host(h.asked), listings),
              h.folder + h.syntax.separator + h.asked.substr(h.asked.find_last_of("/\\") + 1));
    const auto kept = listings.directories_read();
    const auto folder = folders.state(h.folder);
    ASSERT_TRUE(folder);
    folders.add_file(h.made);
    listings.add(folder->identity, h.made.substr(h.made.find_last_of("/\\") + 1));
    EXPECT_EQ(to_host_path(host(h.asked), listings), h.found);
    // An output's name that finds nothing does not have the folder read
    // again for the run's own change.
    EXPECT_EQ(to_host_path({NameKind::BESIDE, h.folder + h.syntax.separator + "MISSING.DBF"}, listings),
              h.folder + h.syntax.separator + "MISSING.DBF");
    EXPECT_EQ(listings.directories_read(), kept);
  }
}

// A file someone else makes in a folder already read: a lookup that finds
// nothing in the kept listing reads the folder again, once, when its stamp
// has changed, also when the run changed the folder meanwhile.
TEST(PathWalk, AFolderChangedBySomeoneElseIsReadAgainForANameNotFound) {
  struct Case {
    const char* name;
    bool run_changes_too;  // the run makes a file of its own after the other one
  } cases[] = {{"only someone else", false}, {"the run's own file after it", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MemoryFolders folders(POSIX_PATHS, false);
    folders.add_file("Data/slow.db2");
    FolderListings listings(folders);
    EXPECT_EQ(to_host_path(host("Data/LATE.DB2"), listings), "Data/LATE.DB2");
    EXPECT_EQ(to_host_path(host("Data/LATE.DB2"), listings), "Data/LATE.DB2");
    EXPECT_EQ(listings.directories_read(), 1) << "an unchanged folder is not read again";
    folders.add_file("Data/Late.Db2");
    if (c.run_changes_too) {
      const auto folder = folders.state("Data");
      ASSERT_TRUE(folder);
      folders.add_file("Data/SLOW.DBF");
      listings.add(folder->identity, "SLOW.DBF");
    }
    EXPECT_EQ(to_host_path(host("Data/late.db2"), listings), "Data/Late.Db2");
    EXPECT_EQ(listings.directories_read(), 2);
    EXPECT_EQ(to_host_path(host("Data/MISSING.DB2"), listings), "Data/MISSING.DB2");
    EXPECT_EQ(to_host_path(host("Data/slow.dbf"), listings),
              c.run_changes_too ? "Data/SLOW.DBF" : "Data/slow.dbf");
    EXPECT_EQ(listings.directories_read(), 2) << "read again once, for the change";
  }
}

}  // namespace
}  // namespace upgrade::host
