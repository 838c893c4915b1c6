// The built program (upgrade_en) against real failures and awkward files, each
// run in a temporary directory of its own, in a new session without a
// controlling terminal, so that the dialogue goes to standard error and the
// standard output holds the run-time error report alone.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "tests/dbase2_builder.h"
#include "tests/detached_run.h"
#include "tests/expected_conversion.h"
#include "tests/message_texts.h"
#include "tests/temp_dir.h"

namespace upgrade {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

constexpr std::size_t COPY_PIECE = 262144;  // the writes of an output longer than one block
// Without a terminal the dialogue is plain lines ended by LF.
const std::string NOT_FOUND = testing::english_text(&console::Messages::MSG_NOT_FOUND) + "\n";
const std::string CANNOT_CREATE = testing::english_text(&console::Messages::MSG_CANNOT_CREATE) + "\n";
const std::string DBF_REFUSED = testing::english_text(&console::Messages::MSG_DBF_REFUSED_1) +
                                testing::english_text(&console::Messages::MSG_DBF_REFUSED_2) + "\n";
const std::string JOIN = testing::english_text(&console::Messages::MSG_JOIN);
const std::string CLOSING = testing::english_text(&console::Messages::MSG_CONVERTED) + "\n";

// The run-time error report on the standard output, which holds the
// dialogue before it: its last line, where it is one ("" where there is
// none).
std::string report_of(const testing::DetachedRun& run) {
  const std::string& out = run.standard_output;
  const std::size_t at = out.rfind("Runtime error ");
  if (at == std::string::npos || (at > 0 && out[at - 1] != '\n')) return "";
  return out.substr(at);
}

using testing::read_bytes;
using testing::TempDir;

void write_file(const fs::path& path, const Bytes& data) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
  ASSERT_TRUE(out.good()) << path;
}

// Every path below `dir`, relative to it.
std::set<std::string> listing(const fs::path& dir) {
  std::set<std::string> names;
  for (const auto& entry : fs::recursive_directory_iterator(dir)) {
    names.insert(fs::relative(entry.path(), dir).string());
  }
  return names;
}

// A dBase II file with `records` records of 100 bytes, and its dBase III form.
const testing::Dbase2Layout LAYOUT = {
    .fields = {{"NAME", 'C', 40}, {"CITY", 'C', 50}, {"AMOUNT", 'N', 9, 2}}};

Bytes dbase2_file(int records) {
  testing::Dbase2Layout layout = LAYOUT;
  layout.record_count = static_cast<std::uint16_t>(records);
  Bytes data = testing::dbase2_header(layout);
  for (int r = 0; r < records; ++r) {
    data.push_back(' ');
    for (int i = 0; i < 99; ++i) data.push_back(static_cast<std::uint8_t>('0' + (r * 7 + i) % 43));
  }
  data.push_back(0x1A);
  return data;
}

Bytes dbase3_file(int records) { return testing::expected_dbase3(dbase2_file(records)); }

Bytes prefix(const Bytes& data, std::size_t size) {
  return Bytes(data.begin(), data.begin() + static_cast<std::ptrdiff_t>(std::min(size, data.size())));
}

using testing::DetachedRun;

struct Limits {
  std::optional<rlim_t> file_size;
};

// Runs `command` (the program and its arguments) in `dir`, with no
// controlling terminal and standard input from /dev/null.
DetachedRun run_command(const fs::path& dir, std::vector<std::string> command, Limits limits = {}) {
  DetachedRun run = testing::run_detached(dir, std::move(command), {.file_size = limits.file_size});
  if (!run.ended) ADD_FAILURE() << "the program did not end";
  return run;
}

DetachedRun run_program(const fs::path& dir, const std::vector<std::string>& arguments, Limits limits = {}) {
  std::vector<std::string> command = {UPGRADE_EN_PROGRAM};
  command.insert(command.end(), arguments.begin(), arguments.end());
  return run_command(dir, command, limits);
}

bool contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// What a file under the output's name is before a run, to compare after it.
struct FileState {
  Bytes bytes;
  mode_t mode = 0;
  std::int64_t modified = 0;  // seconds
  bool operator==(const FileState&) const = default;
};

FileState state_of(const fs::path& path) {
  struct stat info {};
  if (::lstat(path.c_str(), &info) != 0) return {};
  return {read_bytes(path), info.st_mode, static_cast<std::int64_t>(info.st_mtim.tv_sec)};
}

// An old output with bytes, permission bits and a date that a write would
// change.
void write_old_output(const fs::path& path) {
  write_file(path, Bytes{'o', 'l', 'd'});
  fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  const timespec past[2] = {{1000000000, 0}, {1000000000, 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), past, AT_SYMLINK_NOFOLLOW), 0);
}

// `command` run so that the directory permissions hold for it: root loses
// the capabilities that pass over them.
std::vector<std::string> under_file_permissions(std::vector<std::string> command) {
  if (::geteuid() != 0) return command;
  command.insert(command.begin(), {"/usr/bin/setpriv", "--bounding-set=-dac_override,-dac_read_search",
                                   "--inh-caps=-dac_override,-dac_read_search", "--"});
  return command;
}

TEST(RealFaults, FullDiskGivesOneReportLineAndItsNumber) {
  // A device node under the output's name is written in place.
  struct Case {
    int records;
    std::string report;
  } cases[] = {
      {5, "Runtime error 028 at 0002:0030.\r\n"},     // one partial block, by finish
      {400, "Runtime error 028 at 0002:0030.\r\n"},   // past the first block, still one write
      {3000, "Runtime error 028 at 0002:0020.\r\n"},  // the first full piece
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.records);
    TempDir dir;
    write_file(dir / "PRICES.DB2", dbase2_file(c.records));
    if (!testing::make_full_device(dir / "PRICES.DBF")) GTEST_SKIP() << "no device node can be made here";
    const DetachedRun run = run_program(dir.path(), {"prices.db2"});
    EXPECT_EQ(run.status, 28);
    EXPECT_EQ(report_of(run), c.report);
    EXPECT_FALSE(contains(run.standard_output, CLOSING));
    EXPECT_TRUE(fs::is_character_file(dir / "PRICES.DBF"));
    EXPECT_EQ(listing(dir.path()), (std::set<std::string>{"PRICES.DB2", "PRICES.DBF"}));
  }
}

TEST(RealFaults, FileSizeLimitLeavesTheOldOutputOrNone) {
  for (const bool old_output : {false, true}) {
    SCOPED_TRACE(old_output ? "an old output" : "no old output");
    TempDir dir;
    write_file(dir / "BIG.DB2", dbase2_file(3000));  // about 300 KiB
    if (old_output) write_old_output(dir / "BIG.DBF");
    const FileState before = state_of(dir / "BIG.DBF");
    const DetachedRun run = run_program(dir.path(), {"BIG.DB2"}, {.file_size = 200000});
    EXPECT_EQ(run.status, 27);
    EXPECT_EQ(report_of(run), "Runtime error 027 at 0002:0020.\r\n");
    EXPECT_FALSE(contains(run.standard_output, CLOSING));
    EXPECT_EQ(state_of(dir / "BIG.DBF"), before);
    std::set<std::string> expected = {"BIG.DB2"};
    if (old_output) expected.insert("BIG.DBF");
    EXPECT_EQ(listing(dir.path()), expected) << "a temporary file was left";
  }
}

TEST(RealFaults, OutputWrittenInPlaceKeepsTheWholeBlocksWrittenBefore) {
  // A directory that takes no new file, with a writable output in it: the
  // output is written in place, and a failure leaves the whole blocks
  // written before it.
  TempDir dir;
  fs::create_directory(dir / "kept");
  write_file(dir / "kept/BIG.DB2", dbase2_file(6000));
  write_old_output(dir / "kept/BIG.DBF");
  fs::permissions(dir / "kept", fs::perms::owner_write, fs::perm_options::remove);
  // One piece of the copy buffer fits the limit; the next is taken only in
  // part.
  const testing::DetachedRun run = testing::run_detached(
      dir / "kept", under_file_permissions({UPGRADE_EN_PROGRAM, "big.db2"}), {.file_size = 290000});
  fs::permissions(dir / "kept", fs::perms::owner_write, fs::perm_options::add);
  EXPECT_TRUE(run.exited);
  EXPECT_EQ(run.status, 27) << run.standard_output;
  EXPECT_EQ(report_of(run), "Runtime error 027 at 0002:0020.\r\n");
  const Bytes output = read_bytes(dir / "kept/BIG.DBF");
  EXPECT_EQ(output.size(), COPY_PIECE) << "the piece that did not fit must not be left in part";
  EXPECT_EQ(output, prefix(dbase3_file(6000), COPY_PIECE));
  EXPECT_EQ(listing(dir / "kept"), (std::set<std::string>{"BIG.DB2", "BIG.DBF"}));
}

TEST(RealFaults, DirectoryThatTakesNoNewFile) {
  // Without a file to write in place the output cannot be created; with
  // one, it is converted into it.
  for (const bool old_output : {false, true}) {
    SCOPED_TRACE(old_output ? "a writable output there" : "no output there");
    TempDir dir;
    fs::create_directory(dir / "kept");
    write_file(dir / "kept/A.DB2", dbase2_file(30));
    if (old_output) write_old_output(dir / "kept/A.DBF");
    fs::permissions(dir / "kept", fs::perms::owner_write, fs::perm_options::remove);
    const testing::DetachedRun run =
        testing::run_detached(dir / "kept", under_file_permissions({UPGRADE_EN_PROGRAM, "a.db2"}));
    fs::permissions(dir / "kept", fs::perms::owner_write, fs::perm_options::add);
    std::set<std::string> expected = {"A.DB2"};
    if (old_output) {
      EXPECT_EQ(run.status, 0) << run.standard_output;
      EXPECT_EQ(read_bytes(dir / "kept/A.DBF"), dbase3_file(30));
      expected.insert("A.DBF");
    } else {
      EXPECT_EQ(run.status, 1);
      EXPECT_TRUE(contains(run.standard_output, CANNOT_CREATE)) << run.standard_output;
    }
    EXPECT_EQ(listing(dir / "kept"), expected);
  }
}

// Written in place (the folder takes no new file from this user) only into
// a file of this user's with no other name: a hard link to another table,
// or a file another user put in a sticky shared folder for this one to
// write into, stays as it is. Run as nobody, which only root can arrange.
TEST(RealFaults, InPlaceOnlyIntoAFileOfTheUsersOwnWithOneName) {
  if (::geteuid() != 0) GTEST_SKIP() << "only root can run the program as another user (nobody)";
  constexpr uid_t NOBODY = 65534, OTHER = 1;
  struct Case {
    const char* name;
    bool sticky;         // a shared folder (mode 1777) instead of one that nobody may not write
    bool hard_link;      // A.DBF is another name of B.DB2
    uid_t output_owner;  // of A.DBF
    mode_t output_mode;
    bool converted;
  } cases[] = {
      {"a file of the user's own, one name", false, false, NOBODY, 0644, true},
      {"a hard link to another file", false, true, NOBODY, 0644, false},
      {"another user's file that this one may write", false, false, OTHER, 0666, false},
      {"another user's mode-666 file in a sticky folder", true, false, OTHER, 0666, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    ASSERT_EQ(::chmod(dir.path().c_str(), 0755), 0);
    const fs::path folder = dir / "shared";
    fs::create_directory(folder);
    write_file(folder / "A.DB2", dbase2_file(4));
    // Another file of the user's (a dBase II table under the name would be
    // kept whatever its links).
    write_file(folder / "B.DB2", dbase3_file(7));
    ASSERT_EQ(::chmod((folder / "A.DB2").c_str(), 0600), 0);
    ASSERT_EQ(::chown((folder / "A.DB2").c_str(), NOBODY, NOBODY), 0);
    ASSERT_EQ(::chown((folder / "B.DB2").c_str(), NOBODY, NOBODY), 0);
    if (c.hard_link) {
      ASSERT_EQ(::link((folder / "B.DB2").c_str(), (folder / "A.DBF").c_str()), 0);
    } else {
      write_file(folder / "A.DBF", Bytes{'o', 'l', 'd'});
      ASSERT_EQ(::chown((folder / "A.DBF").c_str(), c.output_owner, c.output_owner), 0);
    }
    ASSERT_EQ(::chmod((folder / "A.DBF").c_str(), c.output_mode), 0);
    ASSERT_EQ(::chmod(folder.c_str(), c.sticky ? 01777 : 0555), 0);
    const Bytes before = read_bytes(folder / "A.DBF");
    const DetachedRun run = run_command(folder, {"/usr/bin/setpriv", "--reuid=65534", "--regid=65534",
                                                 "--clear-groups", "--", UPGRADE_EN_PROGRAM, "a.db2"});
    ASSERT_EQ(::chmod(folder.c_str(), 0755), 0);
    if (c.converted) {
      EXPECT_EQ(run.status, 0) << run.standard_error;
      EXPECT_EQ(read_bytes(folder / "A.DBF"), dbase3_file(4));
    } else {
      EXPECT_EQ(run.status, 1) << run.standard_output;
      EXPECT_TRUE(contains(run.standard_output, CANNOT_CREATE)) << run.standard_output;
      EXPECT_EQ(read_bytes(folder / "A.DBF"), before);
    }
    EXPECT_EQ(read_bytes(folder / "B.DB2"), dbase3_file(7));
    EXPECT_EQ(listing(folder), (std::set<std::string>{"A.DB2", "A.DBF", "B.DB2"}));
  }
}

// An output that cannot be made or named (a name too long for the file
// system, an append-only old output) is refused like any output that cannot
// be created: the batch goes on, and its status is 1.
TEST(RealFaults, OutputsThatCannotBeNamedAreRefusedAndTheBatchGoesOn) {
  TempDir dir;
  const std::string long_name(252, 'a');  // its output, with ".DBF", is 256 bytes long
  write_file(dir / long_name, dbase2_file(3));
  write_file(dir / "KEPT.DB2", dbase2_file(4));
  write_file(dir / "KEPT.DBF", Bytes{'o', 'l', 'd'});
  write_file(dir / "LAST.DB2", dbase2_file(5));
  const DetachedRun attributes = run_command(dir.path(), {"/bin/sh", "-c", "chattr +a KEPT.DBF"});
  const bool append_only = attributes.status == 0;
  std::vector<std::string> names = {long_name, "last.db2"};
  if (append_only) names.insert(names.begin() + 1, "kept.db2");
  const DetachedRun run = run_program(dir.path(), names);
  if (append_only) run_command(dir.path(), {"/bin/sh", "-c", "chattr -a KEPT.DBF"});
  EXPECT_EQ(run.status, 1) << run.standard_output;
  EXPECT_EQ(report_of(run), "") << "no run-time error";
  std::size_t refusals = 0;
  for (std::size_t at = run.standard_output.find(CANNOT_CREATE); at != std::string::npos;
       at = run.standard_output.find(CANNOT_CREATE, at + 1)) {
    ++refusals;
  }
  EXPECT_EQ(refusals, append_only ? 2u : 1u) << run.standard_output;
  EXPECT_EQ(read_bytes(dir / "LAST.DBF"), dbase3_file(5));
  EXPECT_EQ(read_bytes(dir / "KEPT.DBF"), (Bytes{'o', 'l', 'd'}));
  EXPECT_EQ(listing(dir.path()),
            (std::set<std::string>{long_name, "KEPT.DB2", "KEPT.DBF", "LAST.DB2", "LAST.DBF"}))
      << "a temporary file was left";
  if (!append_only)
    GTEST_SKIP() << "no append-only file here (chattr +a: " << attributes.standard_error << ")";
}

TEST(RealFaults, FullFileSystemLeavesTheOldOutput) {
  // A tmpfs of 448 KiB in a mount namespace of its own: the 300 KiB input
  // leaves room for the output's first block and part of the first piece of
  // the copy buffer. Where mounting is not allowed, the test is
  // skipped.
  TempDir dir;
  write_file(dir / "input", dbase2_file(3000));
  fs::create_directory(dir / "small");
  fs::create_directory(dir / "kept");
  const std::string mount = "mount --make-rprivate / 2>/dev/null; mount -t tmpfs -o size=448k tmpfs small";
  const DetachedRun probe = run_command(dir.path(), {"/usr/bin/unshare", "-m", "/bin/sh", "-c", mount});
  if (probe.status != 0) GTEST_SKIP() << "no tmpfs can be mounted here: " << probe.standard_error;

  const std::string script =
      mount + " && cp input small/FULL.DB2 && printf old >small/FULL.DBF && cd small && " +
      "\"$0\" full.db2; status=$?; cp FULL.DBF ../kept/; ls -A >../kept/listing; exit $status";
  const DetachedRun run =
      run_command(dir.path(), {"/usr/bin/unshare", "-m", "/bin/sh", "-c", script, UPGRADE_EN_PROGRAM});
  EXPECT_EQ(run.status, 28);
  EXPECT_EQ(report_of(run), "Runtime error 028 at 0002:0020.\r\n");
  EXPECT_FALSE(contains(run.standard_output, CLOSING));
  EXPECT_EQ(read_bytes(dir / "kept/FULL.DBF"), (Bytes{'o', 'l', 'd'}));
  const Bytes names = read_bytes(dir / "kept/listing");
  EXPECT_EQ(std::string(names.begin(), names.end()), "FULL.DB2\nFULL.DBF\n") << "a temporary file was left";
}

TEST(RealFaults, FolderWithNoFreeInodeLeavesTheOldOutput) {
  // A tmpfs whose inodes are all taken, and one whose blocks are taken as
  // well: the temporary file cannot be made, so the output is not made at
  // all and the old one keeps its bytes; the run goes on with the next name.
  struct Case {
    const char* name;
    const char* fill;  // run in the tmpfs after the files are in place
  } cases[] = {
      {"no inode", "i=0; while touch n$i 2>/dev/null; do i=$((i+1)); done"},
      {"no inode and no block",
       "cat /dev/zero >blocks 2>/dev/null; i=0; while touch n$i 2>/dev/null; do i=$((i+1)); done"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    write_file(dir / "input", dbase2_file(600));
    write_file(dir / "NEXT.DB2", dbase2_file(3));
    fs::create_directory(dir / "full");
    fs::create_directory(dir / "kept");
    const std::string mount =
        "mount --make-rprivate / 2>/dev/null; mount -t tmpfs -o size=256k,nr_inodes=64 tmpfs full";
    const DetachedRun probe = run_command(dir.path(), {"/usr/bin/unshare", "-m", "/bin/sh", "-c", mount});
    if (probe.status != 0) GTEST_SKIP() << "no tmpfs can be mounted here: " << probe.standard_error;

    const std::string script = mount + " && cp input full/C.DB2 && printf old >full/C.DBF && cd full && " +
                               c.fill + " && ! touch probe 2>/dev/null && cd .. && " +
                               "\"$0\" full/c.db2 next.db2; status=$?; cp full/C.DBF kept/; " +
                               "LC_ALL=C ls -A full | grep -v '^n[0-9]*$' >kept/listing; exit $status";
    const DetachedRun run =
        run_command(dir.path(), {"/usr/bin/unshare", "-m", "/bin/sh", "-c", script, UPGRADE_EN_PROGRAM});
    EXPECT_EQ(run.status, 1) << run.standard_output;
    EXPECT_EQ(report_of(run), "");
    EXPECT_TRUE(contains(run.standard_output, CANNOT_CREATE)) << run.standard_output;
    EXPECT_EQ(read_bytes(dir / "kept/C.DBF"), (Bytes{'o', 'l', 'd'}));
    const Bytes names = read_bytes(dir / "kept/listing");
    std::string expected = "C.DB2\nC.DBF\n";
    if (std::string(c.fill).find("blocks") != std::string::npos) expected += "blocks\n";
    EXPECT_EQ(std::string(names.begin(), names.end()), expected) << "a temporary file was left";
    EXPECT_TRUE(contains(run.standard_output, "NEXT.DB2" + JOIN + "NEXT.DBF" + CLOSING))
        << run.standard_output;
    EXPECT_EQ(read_bytes(dir / "NEXT.DBF"), dbase3_file(3));
  }
}

TEST(RealFaults, ReadErrorOfTheDevice) {
  // Reading /proc/self/mem at offset 0 fails with EIO, in the first block
  // read, before the output is created.
  TempDir dir;
  const DetachedRun run = run_program(dir.path(), {"/proc/self/mem"});
  EXPECT_EQ(run.status, 5);
  EXPECT_EQ(report_of(run), "Runtime error 005 at 0002:0010.\r\n");
  EXPECT_FALSE(contains(run.standard_output, CLOSING));
}

TEST(RealFaults, OutputPipeWhoseReaderLeaves) {
  // The output is a pipe whose reader goes away once the first bytes are in
  // it: the next write fails with EPIPE (SIGPIPE is ignored) and is reported
  // like any other. About 400 KiB of output, more than a pipe holds, so the
  // program is still writing full blocks when the reader leaves.
  TempDir dir;
  write_file(dir / "P.DB2", dbase2_file(4000));
  ASSERT_EQ(::mkfifo((dir / "P.DBF").c_str(), 0600), 0);
  const int read_end = ::open((dir / "P.DBF").c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(read_end, 0);
  std::thread reader([&] {
    int held = 0;
    for (int tries = 0; tries < 10000 && held == 0; ++tries) {
      if (::ioctl(read_end, FIONREAD, &held) != 0) break;
      if (held == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ::close(read_end);
  });
  const DetachedRun run = run_program(dir.path(), {"p.db2"});
  reader.join();
  EXPECT_EQ(run.status, EPIPE);
  EXPECT_EQ(report_of(run), "Runtime error 032 at 0002:0020.\r\n");
  EXPECT_FALSE(contains(run.standard_output, CLOSING));
}

TEST(RealFaults, OutputPipeThatNobodyReadsIsRefused) {
  // Opening a pipe for writing would wait for a reader for ever.
  TempDir dir;
  write_file(dir / "P.DB2", dbase2_file(5));
  ASSERT_EQ(::mkfifo((dir / "P.DBF").c_str(), 0600), 0);
  const DetachedRun run = run_program(dir.path(), {"p.db2"});
  EXPECT_EQ(run.status, 1);
  EXPECT_TRUE(contains(run.standard_output, CANNOT_CREATE)) << run.standard_output;
  EXPECT_EQ(report_of(run), "");
}

TEST(RealFaults, InputOrOutputThatIsADirectory) {
  {
    TempDir dir;
    fs::create_directory(dir / "DATA.DB2");
    const DetachedRun run = run_program(dir.path(), {"data.db2"});
    EXPECT_EQ(run.status, 1);
    EXPECT_TRUE(contains(run.standard_output, NOT_FOUND));
    EXPECT_EQ(report_of(run), "");
    EXPECT_EQ(listing(dir.path()), std::set<std::string>{"DATA.DB2"});
  }
  {
    TempDir dir;
    write_file(dir / "DATA.DB2", dbase2_file(3));
    fs::create_directory(dir / "DATA.DBF");
    const DetachedRun run = run_program(dir.path(), {"data.db2"});
    EXPECT_EQ(run.status, 1);
    EXPECT_TRUE(contains(run.standard_output, CANNOT_CREATE));
    EXPECT_EQ(read_bytes(dir / "DATA.DB2"), dbase2_file(3));
    EXPECT_TRUE(fs::is_empty(dir / "DATA.DBF"));
  }
}

TEST(RealFaults, ReadOnlyInputIsConverted) {
  TempDir dir;
  write_file(dir / "RO.DB2", dbase2_file(20));
  fs::permissions(dir / "RO.DB2", fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  const DetachedRun run = run_program(dir.path(), {"ro.db2"});
  EXPECT_EQ(run.status, 0);
  EXPECT_TRUE(contains(run.standard_output, "RO.DB2" + JOIN + "RO.DBF" + CLOSING));
  EXPECT_EQ(read_bytes(dir / "RO.DBF"), dbase3_file(20));
  EXPECT_EQ(read_bytes(dir / "RO.DB2"), dbase2_file(20));
}

TEST(RealFaults, ReadOnlyOutputIsLeftAsItWas) {
  TempDir dir;
  const Bytes old_output = {'o', 'l', 'd'};
  write_file(dir / "A.DB2", dbase2_file(20));
  write_file(dir / "A.DBF", old_output);
  fs::permissions(dir / "A.DBF", fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  // Dates well in the past, so that any write would show.
  const timespec past[2] = {{1000000000, 0}, {1000000000, 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, (dir / "A.DB2").c_str(), past, 0), 0);
  ASSERT_EQ(::utimensat(AT_FDCWD, (dir / "A.DBF").c_str(), past, 0), 0);

  const DetachedRun run = run_program(dir.path(), {"a.db2"});
  EXPECT_EQ(run.status, 1);
  EXPECT_TRUE(contains(run.standard_output, CANNOT_CREATE));
  EXPECT_EQ(report_of(run), "");
  EXPECT_EQ(read_bytes(dir / "A.DBF"), old_output);
  EXPECT_EQ(read_bytes(dir / "A.DB2"), dbase2_file(20));
  for (const char* name : {"A.DB2", "A.DBF"}) {
    struct stat info;
    ASSERT_EQ(::stat((dir / name).c_str(), &info), 0);
    EXPECT_EQ(info.st_mtim.tv_sec, 1000000000) << name;
  }
}

TEST(RealFaults, InputFromAPipeInSmallPieces) {
  TempDir dir;
  const Bytes input = dbase2_file(300);  // about 30 KiB: two reader blocks
  ASSERT_EQ(::mkfifo((dir / "PIPE.DB2").c_str(), 0600), 0);
  std::atomic<bool> delivered{false};
  std::thread writer([&] {
    // Wait for the program to open its end, then deliver pieces of varied
    // size with pauses between them.
    int fd = -1;
    for (int tries = 0; tries < 5000 && fd < 0; ++tries) {
      fd = ::open((dir / "PIPE.DB2").c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
      if (fd < 0) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    if (fd < 0) return;
    ::fcntl(fd, F_SETFL, 0);
    std::size_t done = 0;
    for (std::size_t piece = 1; done < input.size(); piece = piece * 3 % 2047 + 1) {
      const std::size_t n = std::min(piece, input.size() - done);
      if (::write(fd, input.data() + done, n) != static_cast<ssize_t>(n)) break;
      done += n;
      std::this_thread::sleep_for(std::chrono::microseconds(300));
    }
    ::close(fd);
    delivered = done == input.size();
  });
  const DetachedRun run = run_program(dir.path(), {"pipe.db2"});
  writer.join();
  EXPECT_TRUE(delivered);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(report_of(run), "");

  write_file(dir / "FILE.DB2", input);
  EXPECT_EQ(run_program(dir.path(), {"file.db2"}).status, 0);
  EXPECT_EQ(read_bytes(dir / "PIPE.DBF"), read_bytes(dir / "FILE.DBF"));
  EXPECT_EQ(read_bytes(dir / "PIPE.DBF"), dbase3_file(300));
}

// A batch whose first input is a pipe that is slow to deliver: a file made
// while the program waits for it is found in the kept listing's place.
TEST(RealFaults, AFileMadeDuringABatchIsFound) {
  TempDir dir;
  const Bytes input = dbase2_file(30);
  ASSERT_EQ(::mkfifo((dir / "slow.db2").c_str(), 0600), 0);
  std::atomic<bool> delivered{false};
  std::thread writer([&] {
    int fd = -1;
    for (int tries = 0; tries < 5000 && fd < 0; ++tries) {
      fd = ::open((dir / "slow.db2").c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
      if (fd < 0) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    if (fd < 0) return;
    ::fcntl(fd, F_SETFL, 0);
    // The program has looked up the first output meanwhile, and so read the
    // folder, and waits for the first block.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    write_file(dir / "Late.Db2", input);
    delivered = ::write(fd, input.data(), input.size()) == static_cast<ssize_t>(input.size());
    ::close(fd);
  });
  const DetachedRun run = run_program(dir.path(), {"slow.db2", "late.db2"});
  writer.join();
  EXPECT_TRUE(delivered);
  EXPECT_EQ(run.status, 0) << run.standard_output;
  EXPECT_FALSE(contains(run.standard_output, NOT_FOUND)) << run.standard_output;
  EXPECT_EQ(read_bytes(dir / "SLOW.DBF"), dbase3_file(30));
  EXPECT_EQ(read_bytes(dir / "LATE.DBF"), dbase3_file(30));
}

// An output of this run removed by another process, its file number given
// to a new file that takes another output's name: that name is no output of
// this run and is converted. Where the file system gives the number to no
// new file within a few hundred tries, the test is skipped.
TEST(RealFaults, AFileThatReusesTheNumberOfAnOutputIsAnotherFile) {
  TempDir dir;
  write_file(dir / "A.DB2", dbase2_file(3));
  write_file(dir / "B.DB2", dbase2_file(4));
  const Bytes slow = dbase2_file(5);
  ASSERT_EQ(::mkfifo((dir / "SLOW.DB2").c_str(), 0600), 0);
  std::atomic<bool> reused{false};
  std::thread other([&] {
    int fd = -1;
    for (int tries = 0; tries < 5000 && fd < 0; ++tries) {
      fd = ::open((dir / "SLOW.DB2").c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
      if (fd < 0) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    if (fd < 0) return;
    ::fcntl(fd, F_SETFL, 0);
    // A.DBF is written; the program waits for the pipe's bytes.
    struct stat written;
    if (::stat((dir / "A.DBF").c_str(), &written) == 0 && ::unlink((dir / "A.DBF").c_str()) == 0) {
      for (int n = 0; n < 500 && !reused; ++n) {
        const fs::path made = dir.path() / fs::path("T").concat(std::to_string(n));
        write_file(made, Bytes{'n', 'e', 'w'});
        struct stat info;
        if (::stat(made.c_str(), &info) == 0 && info.st_ino == written.st_ino) {
          reused = ::rename(made.c_str(), (dir / "B.DBF").c_str()) == 0;
        } else {
          ::unlink(made.c_str());
        }
      }
    }
    (void)!::write(fd, slow.data(), slow.size());
    ::close(fd);
  });
  const DetachedRun run = run_program(dir.path(), {"a.db2", "slow.db2", "b.db2"});
  other.join();
  if (!reused) GTEST_SKIP() << "the file system gave the number to no new file";
  EXPECT_EQ(run.status, 0) << run.standard_output;
  EXPECT_FALSE(contains(run.standard_output, testing::english_text(&console::Messages::MSG_WRITTEN_TWICE)))
      << run.standard_output;
  EXPECT_EQ(read_bytes(dir / "B.DBF"), dbase3_file(4));
  EXPECT_EQ(read_bytes(dir / "SLOW.DBF"), dbase3_file(5));
}

TEST(RealFaults, NamesOnARealDirectory) {
  struct Case {
    const char* name;
    std::vector<std::string> directories;  // made first
    std::vector<std::string> files;        // hold the input, or old bytes for an output
    std::string argument;
    std::string input_path, output_path;  // as on disk
    std::string shown;                    // in the closing line
  } cases[] = {
      {"input in lower case on disk",
       {},
       {"prices.db2"},
       "PRICES.DB2",
       "prices.db2",
       "PRICES.DBF",
       "prices.db2" + JOIN + "PRICES.DBF"},
      // The output is written under exactly its name.
      {"an old file of the output's name in lower case stays",
       {},
       {"prices.db2", "prices.dbf"},
       "Prices.Db2",
       "prices.db2",
       "PRICES.DBF",
       "prices.db2" + JOIN + "PRICES.DBF"},
      {"backslash separates",
       {"sub"},
       {"sub/PRICES.DB2"},
       "sub\\prices.db2",
       "sub/PRICES.DB2",
       "sub/PRICES.DBF",
       "sub/PRICES.DB2" + JOIN + "sub/PRICES.DBF"},
      {"tilde on disk, circumflex in the upper-cased name",
       {},
       {"data~1.db2"},
       "data~1.db2",
       "data~1.db2",
       "DATA^1.DBF",
       "data~1.db2" + JOIN + "DATA^1.DBF"},
      {"vertical bar becomes a backslash",
       {"Old"},
       {"Old/b.db2"},
       "old|b.db2",
       "Old/b.db2",
       "Old/B.DBF",
       "Old/b.db2" + JOIN + "Old/B.DBF"},
      // A name that is there as written is the input, beside a folder that
      // the upper-cased name would reach; its output goes beside it.
      {"vertical bar in a name there as written",
       {"a"},
       {"a|b.db2", "a/b.db2"},
       "a|b.db2",
       "a|b.db2",
       "A\\B.DBF",
       "a|b.db2" + JOIN + "A\\B.DBF"},
      {"backslash in a name there as written",
       {"a"},
       {"a\\b.db2", "a/b.db2", "a/B.DBF"},
       "a\\b.db2",
       "a\\b.db2",
       "A\\B.DBF",
       "a\\b.db2" + JOIN + "A\\B.DBF"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    for (const auto& d : c.directories) fs::create_directory(dir / d);
    for (const auto& f : c.files)
      write_file(dir / f, f == c.input_path ? dbase2_file(7) : Bytes{'o', 'l', 'd'});
    std::set<std::string> expected = listing(dir.path());
    expected.insert(c.output_path);

    const DetachedRun run = run_program(dir.path(), {c.argument});
    EXPECT_EQ(run.status, 0);
    EXPECT_TRUE(contains(run.standard_output, c.shown + CLOSING)) << run.standard_output;
    EXPECT_EQ(read_bytes(dir / c.output_path), dbase3_file(7));
    EXPECT_EQ(listing(dir.path()), expected) << "a second output was created";
  }
}

// The same names into a target directory: the output is named from the
// file found, and the closing line shows it so.
TEST(RealFaults, NameThereAsWrittenIntoATargetDirectory) {
  for (const std::string name : {"a|b.db2", "a\\b.db2"}) {
    SCOPED_TRACE(name);
    TempDir dir;
    fs::create_directory(dir / "a");
    fs::create_directory(dir / "out");
    write_file(dir / name, dbase2_file(7));
    write_file(dir / "a/b.db2", Bytes{'o', 'l', 'd'});
    const DetachedRun run = run_program(dir.path(), {"-t", "out", name});
    EXPECT_EQ(run.status, 0);
    EXPECT_TRUE(contains(run.standard_output, name + JOIN + "out/A\\B.DBF" + CLOSING)) << run.standard_output;
    EXPECT_EQ(read_bytes(dir / "out/A\\B.DBF"), dbase3_file(7));
    EXPECT_EQ(listing(dir / "out"), (std::set<std::string>{"A\\B.DBF"}));
  }
}

TEST(RealFaults, OutputNameThatIsTheInputIsRefused) {
  struct Case {
    const char* name;
    std::function<void(const TempDir&)> link;
  } cases[] = {
      {"symbolic link", [](const TempDir& d) { fs::create_symlink("REAL.DB2", d / "REAL.DBF"); }},
      {"hard link", [](const TempDir& d) { fs::create_hard_link(d / "REAL.DB2", d / "REAL.DBF"); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    write_file(dir / "REAL.DB2", dbase2_file(9));
    c.link(dir);
    const auto before = listing(dir.path());
    const DetachedRun run = run_program(dir.path(), {"real.db2"});
    EXPECT_EQ(run.status, 1);
    EXPECT_TRUE(contains(run.standard_output, DBF_REFUSED)) << run.standard_output;
    EXPECT_EQ(read_bytes(dir / "REAL.DB2"), dbase2_file(9));
    EXPECT_EQ(listing(dir.path()), before);
  }
  // A link whose name differs from the output's in letter case only is
  // another file: it stays, and the output goes under its own name.
  TempDir dir;
  write_file(dir / "REAL.DB2", dbase2_file(9));
  fs::create_symlink("REAL.DB2", dir / "real.dbf");
  const DetachedRun run = run_program(dir.path(), {"real.db2"});
  EXPECT_EQ(run.status, 0) << run.standard_output;
  EXPECT_EQ(read_bytes(dir / "REAL.DB2"), dbase2_file(9));
  EXPECT_EQ(read_bytes(dir / "REAL.DBF"), dbase3_file(9));
  EXPECT_TRUE(fs::is_symlink(fs::symlink_status(dir / "real.dbf")));
}

TEST(RealFaults, SymbolicLinkUnderTheOutputNameIsReplaced) {
  // The link itself gives way to the new file: what it points to is never
  // opened, created or written.
  struct Case {
    const char* name;
    std::string link_name;  // in the input's folder
    std::string target;     // as the link holds it
  } cases[] = {
      {"to a file elsewhere", "PRICES.DBF", "../outside/victim.txt"},
      {"dangling", "PRICES.DBF", "../outside/new.txt"},
      {"to a directory", "PRICES.DBF", "../outside"},
      {"to a full device", "PRICES.DBF", "/dev/full"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    fs::create_directory(dir / "in");
    fs::create_directory(dir / "outside");
    write_file(dir / "in/PRICES.DB2", dbase2_file(12));
    write_old_output(dir / "outside/victim.txt");
    fs::create_symlink(c.target, dir / "in" / c.link_name);
    const FileState victim = state_of(dir / "outside/victim.txt");
    const std::set<std::string> outside = listing(dir / "outside");

    const DetachedRun run = run_program(dir.path(), {"in/prices.db2"});
    EXPECT_EQ(run.status, 0) << run.standard_output;
    EXPECT_TRUE(contains(run.standard_output, "in/PRICES.DB2" + JOIN + "in/PRICES.DBF" + CLOSING))
        << run.standard_output;
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(dir / "in" / c.link_name))) << "still a link";
    EXPECT_EQ(read_bytes(dir / "in" / c.link_name), dbase3_file(12));
    EXPECT_EQ(listing(dir / "in"), (std::set<std::string>{"PRICES.DB2", c.link_name}));
    EXPECT_EQ(state_of(dir / "outside/victim.txt"), victim);
    EXPECT_EQ(listing(dir / "outside"), outside) << "a file was created through the link";
  }
}

TEST(RealFaults, ReplacedOutputKeepsItsPermissionBitsAndOwner) {
  TempDir dir;
  write_file(dir / "A.DB2", dbase2_file(4));
  write_file(dir / "A.DBF", Bytes{'o', 'l', 'd'});
  ASSERT_EQ(::chmod((dir / "A.DBF").c_str(), 0604), 0);
  // Only root can give a file away; the run, as root, gives it back.
  const bool root = ::geteuid() == 0;
  const uid_t owner = 65534;
  if (root) {
    ASSERT_EQ(::chown((dir / "A.DBF").c_str(), owner, owner), 0);
  }
  write_file(dir / "B.DB2", dbase2_file(4));

  EXPECT_EQ(run_program(dir.path(), {"a.db2"}).status, 0);
  EXPECT_EQ(run_program(dir.path(), {"b.db2"}).status, 0);
  struct stat replaced, created;
  ASSERT_EQ(::stat((dir / "A.DBF").c_str(), &replaced), 0);
  ASSERT_EQ(::stat((dir / "B.DBF").c_str(), &created), 0);
  EXPECT_EQ(read_bytes(dir / "A.DBF"), dbase3_file(4));
  EXPECT_EQ(replaced.st_mode & 07777, 0604u);
  if (root) {
    EXPECT_EQ(replaced.st_uid, owner);
    EXPECT_EQ(replaced.st_gid, owner);
  }
  // A new file gets the bits any new file gets: 0666 less the umask.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  EXPECT_EQ(created.st_mode & 07777, 0666u & ~mask);
}

// The output of a shell command run in `dir`, e.g. getfacl's.
std::string shell_output(const fs::path& dir, const std::string& command) {
  return run_command(dir, {"/bin/sh", "-c", command}).standard_output;
}

TEST(RealFaults, ReplacedOutputKeepsItsAclAndAttributes) {
  // A 0640 file that nobody may also write through its ACL, with a user
  // attribute: the new file has the same ACL, bits and attribute.
  TempDir dir;
  write_file(dir / "A.DB2", dbase2_file(4));
  write_file(dir / "A.DBF", Bytes{'o', 'l', 'd'});
  ASSERT_EQ(::chmod((dir / "A.DBF").c_str(), 0640), 0);
  const DetachedRun set = run_command(
      dir.path(), {"/bin/sh", "-c", "setfacl -m u:nobody:rw A.DBF && setfattr -n user.tag -v kept A.DBF"});
  if (set.status != 0) GTEST_SKIP() << "no ACL or user attribute here (acl, attr): " << set.standard_error;
  const std::string acl = "getfacl -cn A.DBF", attributes = "getfattr -d -m '^user\\.' A.DBF";
  const std::string acl_before = shell_output(dir.path(), acl);
  const std::string attributes_before = shell_output(dir.path(), attributes);
  ASSERT_NE(acl_before.find("user:65534:rw-"), std::string::npos) << acl_before;
  ASSERT_NE(attributes_before.find("user.tag=\"kept\""), std::string::npos) << attributes_before;

  const DetachedRun run = run_program(dir.path(), {"a.db2"});
  EXPECT_EQ(run.status, 0) << run.standard_output;
  EXPECT_EQ(read_bytes(dir / "A.DBF"), dbase3_file(4));
#ifndef UPGRADE_PORTABLE_POSIX
  EXPECT_EQ(shell_output(dir.path(), acl), acl_before);
  EXPECT_EQ(shell_output(dir.path(), attributes), attributes_before);
#else
  // POSIX has no call for a file's other attributes: the portable host keeps
  // none, and the ACL only where the system has the POSIX ACL calls, else
  // the permission bits alone, as stat shows them (the group's are the
  // ACL's mask).
  EXPECT_EQ(shell_output(dir.path(), attributes), "");
#ifdef UPGRADE_PORTABLE_ACL
  EXPECT_EQ(shell_output(dir.path(), acl), acl_before);
#else
  EXPECT_EQ(shell_output(dir.path(), acl), "user::rw-\ngroup::rw-\nother::---\n\n");
#endif
#endif
  struct stat replaced;
  ASSERT_EQ(::stat((dir / "A.DBF").c_str(), &replaced), 0);
  EXPECT_EQ(replaced.st_mode & 07777, 0660u) << "the group bits are the ACL's mask";
  EXPECT_EQ(listing(dir.path()), (std::set<std::string>{"A.DB2", "A.DBF"}));
}

TEST(RealFaults, ReplacedOutputKeepsItsBitsWhereTheUmaskOrADefaultAclWouldChangeThem) {
  // This user's own files, without an ACL, under a umask of 022: a file the
  // umask leaves whole, one it would take bits from, and one in a folder
  // whose default ACL would give a new file fewer rights.
  struct Case {
    const char* name;
    mode_t mode;
    const char* folder_acl;  // setfacl arguments for the folder, or none
  } cases[] = {
      {"left whole by the umask", 0640, nullptr},
      {"bits the umask takes", 0666, nullptr},
      {"a default ACL in the folder", 0644, "-d -m u::rw,g::r,o::---"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    write_file(dir / "A.DB2", dbase2_file(4));
    write_file(dir / "A.DBF", Bytes{'o', 'l', 'd'});
    ASSERT_EQ(::chmod((dir / "A.DBF").c_str(), c.mode), 0);
    if (c.folder_acl) {
      const DetachedRun set =
          run_command(dir.path(), {"/bin/sh", "-c", std::string("setfacl ") + c.folder_acl + " ."});
      if (set.status != 0) GTEST_SKIP() << "no ACL here (acl): " << set.standard_error;
    }
    const DetachedRun run =
        run_command(dir.path(), {"/bin/sh", "-c", "umask 022 && exec \"$0\" a.db2", UPGRADE_EN_PROGRAM});
    EXPECT_EQ(run.status, 0) << run.standard_error;
    EXPECT_EQ(read_bytes(dir / "A.DBF"), dbase3_file(4));
    struct stat replaced;
    ASSERT_EQ(::stat((dir / "A.DBF").c_str(), &replaced), 0);
    EXPECT_EQ(replaced.st_mode & 07777, c.mode);
    EXPECT_EQ(replaced.st_uid, ::geteuid());
    EXPECT_EQ(listing(dir.path()), (std::set<std::string>{"A.DB2", "A.DBF"}));
  }
}

TEST(RealFaults, AclThatTheNewFileCannotKeepLeavesTheOldOutput) {
  // The old output belongs to another user and lets this one (nobody) write
  // it through its ACL; a new file would be nobody's, so the ACL's owner and
  // group entries would name other people: the output is not made.
  if (::geteuid() != 0) GTEST_SKIP() << "only root can give a file to another user";
  TempDir dir;
  ASSERT_EQ(::chmod(dir.path().c_str(), 0777), 0);
  write_file(dir / "A.DB2", dbase2_file(4));
  write_file(dir / "A.DBF", Bytes{'o', 'l', 'd'});
  ASSERT_EQ(::chmod((dir / "A.DBF").c_str(), 0640), 0);
  ASSERT_EQ(::chown((dir / "A.DBF").c_str(), 1, 1), 0);
  const DetachedRun set = run_command(dir.path(), {"/bin/sh", "-c", "setfacl -m u:nobody:rw A.DBF"});
  if (set.status != 0) GTEST_SKIP() << "no ACL here (acl): " << set.standard_error;
  const std::string acl_before = shell_output(dir.path(), "getfacl -cn A.DBF");
  const FileState before = state_of(dir / "A.DBF");

  const DetachedRun run = run_command(dir.path(), {"/usr/bin/setpriv", "--reuid=65534", "--regid=65534",
                                                   "--clear-groups", "--", UPGRADE_EN_PROGRAM, "a.db2"});
#if defined(UPGRADE_PORTABLE_POSIX) && !defined(UPGRADE_PORTABLE_ACL)
  // Without the POSIX ACL calls the portable host sees no ACL: the old
  // output is replaced by a file of this user's with the rights it had
  // (read and write through the ACL) and nobody else's.
  EXPECT_EQ(run.status, 0) << run.standard_output;
  struct stat replaced;
  ASSERT_EQ(::stat((dir / "A.DBF").c_str(), &replaced), 0);
  EXPECT_EQ(replaced.st_uid, 65534u);
  EXPECT_EQ(replaced.st_mode & 07777, 0600u);
  EXPECT_EQ(read_bytes(dir / "A.DBF"), dbase3_file(4));
  EXPECT_EQ(listing(dir.path()), (std::set<std::string>{"A.DB2", "A.DBF"})) << "a temporary file was left";
  (void)before;
#else
  EXPECT_EQ(run.status, 1) << run.standard_output;
  EXPECT_TRUE(contains(run.standard_output, CANNOT_CREATE)) << run.standard_output;
  EXPECT_EQ(state_of(dir / "A.DBF"), before);
  EXPECT_EQ(shell_output(dir.path(), "getfacl -cn A.DBF"), acl_before);
  struct stat kept;
  ASSERT_EQ(::stat((dir / "A.DBF").c_str(), &kept), 0);
  EXPECT_EQ(kept.st_uid, 1u);
  EXPECT_EQ(listing(dir.path()), (std::set<std::string>{"A.DB2", "A.DBF"})) << "a temporary file was left";
#endif
}

// Waits until some process holds a descriptor on a file whose path (as
// /proc shows it) `wanted` accepts: that process; nothing when none does
// within the deadline.
std::optional<pid_t> wait_for_holder(const std::function<bool(const fs::path&)>& wanted) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
  while (std::chrono::steady_clock::now() < deadline) {
    std::error_code error;
    for (const auto& process : fs::directory_iterator("/proc", error)) {
      std::error_code unreadable;
      for (const auto& fd : fs::directory_iterator(process.path() / "fd", unreadable)) {
        std::error_code gone;
        if (wanted(fs::read_symlink(fd.path(), gone))) return std::atoi(process.path().filename().c_str());
      }
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return std::nullopt;
}

bool wait_for_descriptor(const std::function<bool(const fs::path&)>& wanted) {
  return wait_for_holder(wanted).has_value();
}

TEST(RealFaults, FolderRenamedDuringTheRunKeepsTheOutputBesideTheInput) {
  // The input is a FIFO in D; while the program waits for its first block,
  // or copies its records, D is renamed and a new, empty D made: the output
  // is made in the folder the input was found in all the same.
  const Bytes input = dbase2_file(300);  // about 30 KiB: the copy waits for the rest
  for (const bool during_copy : {false, true}) {
    SCOPED_TRACE(during_copy ? "during the copy" : "before the first block");
    TempDir dir;
    fs::create_directory(dir / "D");
    ASSERT_EQ(::mkfifo((dir / "D/SLOW.DB2").c_str(), 0600), 0);
    std::atomic<bool> moved{false};
    std::thread writer([&] {
      const int fd = ::open((dir / "D/SLOW.DB2").c_str(), O_WRONLY | O_CLOEXEC);  // waits for the program
      if (fd < 0) return;
      const std::size_t first = during_copy ? 20000 : 0;
      bool ready = ::write(fd, input.data(), first) == static_cast<ssize_t>(first);
      if (during_copy) {
        // The output is open once the copy has begun: a file in D that is
        // not the input (one without a name, or a temporary name).
        ready = ready && wait_for_descriptor([&](const fs::path& held) {
                  return held.parent_path() == dir / "D" && held.filename() != "SLOW.DB2";
                });
      } else {
        // The output's folder, opened; a program that never opens it ahead
        // finds it renamed all the same.
        if (ready) wait_for_descriptor([&](const fs::path& held) { return held == dir / "D"; });
      }
      if (ready) {
        fs::rename(dir / "D", dir / "D.old");
        fs::create_directory(dir / "D");
        moved = true;
      }
      ready = ready && ::write(fd, input.data() + first, input.size() - first) ==
                           static_cast<ssize_t>(input.size() - first);
      ::close(fd);
    });
    const DetachedRun run = run_program(dir.path(), {"D/slow.db2"});
    writer.join();
    ASSERT_TRUE(moved);
    EXPECT_EQ(run.status, 0) << run.standard_output;
    EXPECT_EQ(read_bytes(dir / "D.old/SLOW.DBF"), dbase3_file(300));
    EXPECT_EQ(listing(dir / "D"), std::set<std::string>{}) << "the output went to the new folder";
    EXPECT_EQ(listing(dir / "D.old"), (std::set<std::string>{"SLOW.DB2", "SLOW.DBF"}));
  }
}

TEST(RealFaults, AKilledRunLeavesNoFile) {
  // SIGKILL, which no handler sees, while the copy of a new output waits
  // for its input: neither the output nor a temporary file is left.
  const Bytes input = dbase2_file(300);
  TempDir dir;
  ASSERT_EQ(::mkfifo((dir / "SLOW.DB2").c_str(), 0600), 0);
  std::atomic<bool> killed{false};
  std::thread writer([&] {
    const int fd = ::open((dir / "SLOW.DB2").c_str(), O_WRONLY | O_CLOEXEC);  // waits for the program
    if (fd < 0) return;
    if (::write(fd, input.data(), 20000) == 20000) {
      const auto program = wait_for_holder([&](const fs::path& held) {
        return held.parent_path() == dir.path() && held.filename() != "SLOW.DB2";
      });
      if (program) killed = ::kill(*program, SIGKILL) == 0;
    }
    ::close(fd);
  });
  const DetachedRun run = run_program(dir.path(), {"slow.db2"});
  writer.join();
  ASSERT_TRUE(killed);
  EXPECT_EQ(run.signal, SIGKILL) << run.describe();
#ifndef UPGRADE_PORTABLE_POSIX
  EXPECT_EQ(listing(dir.path()), std::set<std::string>{"SLOW.DB2"}) << "a file was left";
#else
  // Without a file that has no name, the output is a temporary one beside
  // its own name; an end that no handler sees leaves it there, and the old
  // output (none here) untouched.
  const std::set<std::string> left = listing(dir.path());
  ASSERT_EQ(left.size(), 2u);
  EXPECT_TRUE(left.begin()->starts_with(".SLOW.DBF.")) << *left.begin();
  EXPECT_EQ(left.begin()->size(), std::string(".SLOW.DBF.xxxxxx").size()) << *left.begin();
  EXPECT_EQ(*left.rbegin(), "SLOW.DB2");
#endif
}

TEST(RealFaults, ClosedStandardStreamsTakeNoFile) {
  // Each combination of closed standard input, output and error, the name
  // on the command line and at the prompt. The output is the correct file,
  // or, with no name, the empty standard input is refused: never a file
  // that holds the dialogue.
  for (int closed = 0; closed < 8; ++closed) {
    std::string redirections;
    if (closed & 1) redirections += " <&-";
    if (closed & 2) redirections += " >&-";
    if (closed & 4) redirections += " 2>&-";
    SCOPED_TRACE("closed:" + redirections);
    TempDir dir;
    write_file(dir / "PRICES.DB2", dbase2_file(6));

    const DetachedRun named = run_command(
        dir.path(), {"/bin/sh", "-c", "exec \"$0\" prices.db2" + redirections, UPGRADE_EN_PROGRAM});
    EXPECT_EQ(named.status, 0);
    EXPECT_EQ(read_bytes(dir / "PRICES.DBF"), dbase3_file(6));
    // The dialogue follows the standard output, where it is open; the
    // null device in its place takes it.
    EXPECT_EQ(named.standard_error, "") << "the dialogue went to the standard error";
    if ((closed & 2) == 0) {
      EXPECT_TRUE(contains(named.standard_output, "PRICES.DB2" + JOIN + "PRICES.DBF" + CLOSING));
    } else {
      EXPECT_EQ(named.standard_output, "");
    }

    const DetachedRun prompted =
        run_command(dir.path(), {"/bin/sh", "-c", "exec \"$0\"" + redirections, UPGRADE_EN_PROGRAM});
    EXPECT_EQ(prompted.status, 1);
    EXPECT_EQ(prompted.standard_error, "");
    EXPECT_EQ(listing(dir.path()), (std::set<std::string>{"PRICES.DB2", "PRICES.DBF"}));
  }
}

TEST(RealFaults, EveryHostNameIsFound) {
  // Names as unpackers and copies leave them, and paths longer than a DOS
  // name could be: each is converted beside itself, its bytes kept.
  const std::string directory(200, 'D');
  std::string deep;
  for (int i = 0; i < 12; ++i) deep += std::string(240, static_cast<char>('a' + i)) + "/";
  struct Case {
    const char* name;
    std::string directory, input, output;  // the input as on disk and as the argument
  } cases[] = {
      {"256 bytes", directory, directory + "/" + std::string(51, 'L') + ".DB2",
       directory + "/" + std::string(51, 'L') + ".DBF"},
      {"about 3000 bytes", deep, deep + "x.db2", deep + "X.DBF"},
      {"invalid UTF-8", "", "\xFF\xFE.db2", "\xFF\xFE.DBF"},
      {"a character outside code page 437", "", "\xE2\x82\xAC.db2", "\xE2\x82\xAC.DBF"},
      {"a truncated UTF-8 sequence", "", "A\xC3.db2", "A\xC3.DBF"},
      {"Latin-1", "", "M\xDCLLER.DB2", "M\xDCLLER.DBF"},
      {"control bytes", "", "\x01\x1B\x7F.db2", "\x01\x1B\x7F.DBF"},
      {"a space", "Old Files", "Old Files/LEDGER.DB2", "Old Files/LEDGER.DBF"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    if (!c.directory.empty()) fs::create_directories(dir / c.directory);
    write_file(dir / c.input, dbase2_file(2));
    const DetachedRun run = run_program(dir.path(), {c.input});
    EXPECT_EQ(run.status, 0) << run.standard_output;
    EXPECT_TRUE(contains(run.standard_output, CLOSING)) << run.standard_output;
    EXPECT_EQ(report_of(run), "");
    EXPECT_EQ(read_bytes(dir / c.output), dbase3_file(2));
  }
}

TEST(RealFaults, RefusalsHoldForEveryName) {
  struct Case {
    const char* name;
    std::string input;  // on disk and as the argument
    std::function<void(const TempDir&)> setup;
    std::string shown;
  } cases[] = {
      {"DBF extension, Latin-1", "M\xDCLLER.DBF", [](const TempDir&) {}, DBF_REFUSED},
      {"DBF extension, lower case UTF-8", "m\xC3\xBCller.dbf", [](const TempDir&) {}, DBF_REFUSED},
      {"output is a link to the input, UTF-8", "m\xC3\xBCller.db2",
       [](const TempDir& d) { fs::create_symlink("m\xC3\xBCller.db2", d / "M\xC3\xBCLLER.DBF"); },
       DBF_REFUSED},
      {"output is a link to the input, code page 437", "k\x9Aste.db2",
       [](const TempDir& d) { fs::create_hard_link(d / "k\x9Aste.db2", d / "K\x9ASTE.DBF"); }, DBF_REFUSED},
      {"output read-only, control bytes", "\x1B\x7F.db2",
       [](const TempDir& d) {
         write_file(d / "\x1B\x7F.DBF", Bytes{'o', 'l', 'd'});
         fs::permissions(d / "\x1B\x7F.DBF", fs::perms::owner_read);
       },
       CANNOT_CREATE},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    write_file(dir / c.input, dbase2_file(3));
    c.setup(dir);
    const auto before = listing(dir.path());
    const DetachedRun run = run_program(dir.path(), {c.input});
    EXPECT_EQ(run.status, 1);
    EXPECT_TRUE(contains(run.standard_output, c.shown)) << run.standard_output;
    EXPECT_EQ(read_bytes(dir / c.input), dbase2_file(3));
    EXPECT_EQ(listing(dir.path()), before);
  }
}

TEST(RealFaults, EmptyArgumentNamesNoFile) {
  TempDir dir;
  const DetachedRun run = run_program(dir.path(), {""});
  EXPECT_EQ(run.status, 1);
  EXPECT_TRUE(contains(run.standard_output, NOT_FOUND)) << run.standard_output;
  EXPECT_TRUE(listing(dir.path()).empty());
}

TEST(RealFaults, HelpAndVersionThatCannotBeWrittenFail) {
  // Into a full device the answer is lost: one line on standard error says
  // so, and the status is 1. Into a pipe or a file it is written whole.
  for (const char* option : {"--help", "--version"}) {
    SCOPED_TRACE(option);
    TempDir dir;
    if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full here";
    const DetachedRun full = run_command(
        dir.path(), {"/bin/sh", "-c", "exec \"$0\" \"$1\" >/dev/full", UPGRADE_EN_PROGRAM, option});
    EXPECT_EQ(full.status, 1);
    EXPECT_EQ(full.standard_error, "upgrade_en: write error: " + std::string(std::strerror(ENOSPC)) + "\n");

    const DetachedRun written = run_program(dir.path(), {option});
    EXPECT_EQ(written.status, 0);
    EXPECT_EQ(written.standard_error, "");
    EXPECT_FALSE(written.standard_output.empty());
  }
}

TEST(RealFaults, FileSizeLimitInTheSecondOfThreeFilesEndsTheRunThere) {
  TempDir dir;
  write_file(dir / "FIRST.DB2", dbase2_file(5));
  write_file(dir / "BIG.DB2", dbase2_file(3000));  // about 300 KiB
  write_file(dir / "THIRD.DB2", dbase2_file(5));
  const DetachedRun run =
      run_program(dir.path(), {"first.db2", "big.db2", "third.db2"}, {.file_size = 200000});
  EXPECT_EQ(run.status, 27);
  EXPECT_EQ(report_of(run), "Runtime error 027 at 0002:0020.\r\n");
  EXPECT_TRUE(contains(run.standard_output, "FIRST.DB2" + JOIN + "FIRST.DBF" + CLOSING))
      << run.standard_output;
  EXPECT_FALSE(contains(run.standard_output, "BIG.DB2 =>")) << run.standard_output;
  EXPECT_FALSE(contains(run.standard_output, "THIRD")) << run.standard_output;
  EXPECT_EQ(read_bytes(dir / "FIRST.DBF"), dbase3_file(5));
  EXPECT_EQ(listing(dir.path()), (std::set<std::string>{"FIRST.DB2", "FIRST.DBF", "BIG.DB2", "THIRD.DB2"}))
      << "a temporary file was left";
}

TEST(RealFaults, RefusedFilesHoldNoDescriptor) {
  // Far more refused inputs than the run may hold open at once, then one
  // that converts: each refused input is closed before the next name.
  TempDir dir;
  Bytes dbase3 = dbase3_file(1);
  std::vector<std::string> command = {"/usr/bin/prlimit", "--nofile=16", "--", UPGRADE_EN_PROGRAM};
  for (int i = 0; i < 40; ++i) {
    std::string name = "OLD";
    name += std::to_string(i);
    name += ".DB2";
    write_file(dir / name, dbase3);
    command.push_back(name);
  }
  write_file(dir / "LAST.DB2", dbase2_file(3));
  command.push_back("last.db2");
  const DetachedRun run = run_command(dir.path(), command);
  EXPECT_EQ(run.status, 1);
  EXPECT_FALSE(contains(run.standard_output, NOT_FOUND)) << run.standard_output;
  EXPECT_TRUE(contains(run.standard_output, "LAST.DB2" + JOIN + "LAST.DBF" + CLOSING)) << run.standard_output;
  EXPECT_EQ(read_bytes(dir / "LAST.DBF"), dbase3_file(3));
}

}  // namespace
}  // namespace upgrade
