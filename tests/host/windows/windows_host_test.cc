// The Windows host on a real directory: binary files, names matched as on
// POSIX, devices refused, the same-file check, the output replaced only once
// complete, pipes as standard input and a break while one is awaited, the
// error numbers, the report line, missing standard handles and the command
// line.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "host/break_flag.h"
#include "host/lookup/host_path.h"
#include "host/standard_streams.h"
#include "host/temporary_output.h"
#include "host/windows/command_line.h"
#include "host/windows/device_names.h"
#include "host/windows/error_numbers.h"
#include "host/windows/temporary_output.h"
#include "host/windows/windows_file_system.h"
#include "tests/temp_dir.h"

namespace upgrade::host::windows {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

// A name from the command line (UTF-8), and one typed at the prompt (code
// page 437).
FileName host_name(std::string_view bytes) { return {NameKind::HOST, std::string(bytes)}; }
FileName typed_name(std::string_view bytes) { return {NameKind::TYPED, std::string(bytes)}; }

// Each test works in a fresh directory, which is also the current one, so
// that names are short and relative as a user types them.
class WindowsHost : public ::testing::Test {
 protected:
  void SetUp() override {
    previous_ = fs::current_path();
    fs::current_path(dir_.path());
  }
  void TearDown() override { fs::current_path(previous_); }

  Bytes read_all(const FileName& name) {
    const auto file = file_system_.open_input(name);
    if (!file) return {};
    Bytes out(100000);
    const IoResult result = file_system_.read(*file, out.data(), out.size());
    EXPECT_EQ(result.error, 0);
    out.resize(result.count);
    EXPECT_EQ(file_system_.close(*file), 0);
    return out;
  }

  // The output `name`, found (as no input's) and created; nothing when it
  // cannot be made.
  std::optional<OutputName> create_output(const FileName& name) {
    OutputName output = file_system_.find_output(name, -1);
    if (!file_system_.create_output(output)) return std::nullopt;
    return output;
  }

  testing::TempDir dir_;
  fs::path previous_;
  WindowsFileSystem file_system_;
};

TEST_F(WindowsHost, FilesAreBinary) {
  // The C library's text mode would stop at the first 0x1A and turn CR LF
  // into LF.
  const Bytes data = {0x03, 'A', 0x1A, 'B', '\r', '\n', 0x1A, 0x00, 0xFF, '\n'};
  dir_.write("BINARY.DB2", data);
  EXPECT_EQ(read_all(host_name("BINARY.DB2")), data);

  auto out = create_output(host_name("BINARY.DBF"));
  ASSERT_TRUE(out);
  const IoResult written = file_system_.write(out->file, data.data(), data.size());
  EXPECT_EQ(written.count, data.size());
  EXPECT_EQ(written.error, 0);
  EXPECT_EQ(file_system_.commit_output(*out), 0);
  EXPECT_EQ(dir_.read("BINARY.DBF"), data);
}

// The look-ahead before the copy: a disk file tells its size and is read at
// offsets, and the reads in order go on where they were.
TEST_F(WindowsHost, DiskFileIsReadAtOffsetsBesideTheReadsInOrder) {
  Bytes data(40000);
  for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<std::uint8_t>(i * 7 + i / 251);
  dir_.write("IN.DB2", data);
  const auto input = file_system_.open_input(host_name("IN.DB2"));
  ASSERT_TRUE(input);
  EXPECT_EQ(file_system_.size(*input), 40000u);
  Bytes first(100), at(50);
  ASSERT_EQ(file_system_.read(*input, first.data(), first.size()).count, 100u);
  const IoResult inside = file_system_.read_at(*input, 30000, at.data(), at.size());
  EXPECT_EQ(inside.error, 0);
  ASSERT_EQ(inside.count, 50u);
  EXPECT_TRUE(std::equal(at.begin(), at.end(), data.begin() + 30000));
  const IoResult past = file_system_.read_at(*input, 39990, at.data(), at.size());
  EXPECT_EQ(past.error, 0);
  EXPECT_EQ(past.count, 10u);
  EXPECT_TRUE(std::equal(at.begin(), at.begin() + 10, data.begin() + 39990));
  EXPECT_EQ(file_system_.read_at(*input, 50000, at.data(), at.size()).count, 0u);
  Bytes next(10);
  ASSERT_EQ(file_system_.read(*input, next.data(), next.size()).count, 10u);
  EXPECT_TRUE(std::equal(next.begin(), next.end(), data.begin() + 100)) << "the reads in order were moved";
  EXPECT_EQ(file_system_.close(*input), 0);
}

TEST_F(WindowsHost, NamesAreMatchedAsOnPosix) {
  fs::create_directories(dir_.path() / "Old Data");
  dir_.write("Old Data/price~s.db2", "p");
  dir_.write("lower.db2", "l");
  struct Case {
    const char* name;
    const char* content;  // nothing: the name finds no file
  } cases[] = {
      {"LOWER.DB2", "l"},
      {"lower.db2", "l"},
      {"OLD DATA\\PRICE^S.DB2", "p"},  // ~ is folded to ^ by the name rule
      {"OLD DATA/PRICE^S.DB2", "p"},
      {".\\OLD DATA\\..\\LOWER.DB2", "l"},
      {"MISSING.DB2", nullptr},
  };
  for (const auto& c : cases) {
    const Bytes got = read_all(host_name(c.name));
    EXPECT_EQ(std::string(got.begin(), got.end()), c.content ? c.content : "") << c.name;
    EXPECT_EQ(file_system_.open_input(host_name(c.name)).has_value(), c.content != nullptr) << c.name;
  }
}

TEST_F(WindowsHost, TypedNamesAreCodePage437AndCommandLineNamesUtf8) {
  // On disk the name is UTF-16, which the host reads as UTF-8. (The test
  // directory's narrow names would be the ANSI code page.)
  std::filesystem::path muller = dir_.path() / L"M\u00FCller.db2";
  std::filesystem::path strasse = dir_.path() / L"Stra\u00DFe.DB2";
  for (const auto& [path, content] : {std::pair{muller, "m"}, std::pair{strasse, "s"}}) {
    const HANDLE file = ::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    DWORD n = 0;
    ::WriteFile(file, content, 1, &n, nullptr);
    ::CloseHandle(file);
  }
  struct Case {
    FileName name;
    const char* content;
  } cases[] = {
      // (\x45 and \x65 are E and e, after a hexadecimal escape.)
      {typed_name("M\x81LLER.DB2"), "m"},  // Ü is 0x9A, ü 0x81 in code page 437: any case
      {typed_name("m\x81ller.db2"), "m"},
      {host_name("M\xC3\xBCller.db2"), "m"},
      {host_name("m\xC3\xBCLLER.DB2"), "m"},
      {typed_name("STRA\xE1\x45.DB2"), "s"},
      {host_name("Stra\xC3\x9F\x65.db2"), "s"},
      {typed_name("M\xC3\xBCller.db2"), nullptr},  // read as code page 437: other letters
  };
  for (const auto& c : cases) {
    const Bytes got = read_all(c.name);
    EXPECT_EQ(std::string(got.begin(), got.end()), c.content ? c.content : "") << c.name.bytes;
  }
}

TEST_F(WindowsHost, FoundNameIsSpelledAsOnDiskWithSlashes) {
  fs::create_directories(dir_.path() / "Old Data");
  dir_.write("Old Data/Prices.db2", "p");
  struct Case {
    FileName name;
    std::string found;
  } cases[] = {
      {host_name("OLD DATA\\PRICES.DB2"), "Old Data/Prices.db2"},
      {host_name("old data/prices.db2"), "Old Data/Prices.db2"},
      {typed_name("OLD DATA\\NEW.DB2"), "Old Data/NEW.DB2"},  // as written where nothing matches
      {host_name(""), ""},
  };
  for (const auto& c : cases) {
    const FileName found = file_system_.found_name(c.name);
    EXPECT_EQ(found.bytes, c.found) << c.name.bytes;
    EXPECT_EQ(found.kind, NameKind::HOST) << c.name.bytes;
  }
  const std::string full = dir_.path().string() + "\\OLD DATA\\PRICES.DB2";
  const std::string expected = dir_.path().string() + "\\Old Data\\Prices.db2";
  std::string slashed = expected;
  for (char& c : slashed) {
    if (c == '\\') c = '/';
  }
  EXPECT_EQ(file_system_.found_name(host_name(full)).bytes, slashed);
  EXPECT_EQ(file_system_.found_name(host_name("\\\\?\\" + full)).bytes, "\\\\?\\" + slashed);
}

TEST_F(WindowsHost, DriveLettersAndLongPathForm) {
  dir_.write("FULL.DB2", "f");
  const std::string full = dir_.path().string() + "\\FULL.DB2";
  ASSERT_GE(full.size(), 3u);
  ASSERT_EQ(full[1], ':') << full;
  std::string forward = full;
  for (char& c : forward) {
    if (c == '\\') c = '/';
  }
  for (const std::string& name :
       {full, forward, "\\\\?\\" + full, "\\\\?\\" + dir_.path().string() + "\\full.db2"}) {
    const Bytes got = read_all(host_name(name));
    EXPECT_EQ(std::string(got.begin(), got.end()), "f") << name;
  }
  EXPECT_EQ(to_host_path(host_name("c:")), "c:");
  EXPECT_EQ(to_host_path(host_name("\\\\SERVER\\SHARE\\")), "\\\\SERVER\\SHARE\\");
  EXPECT_EQ(to_host_path(host_name("//SERVER/SHARE/A.DB2")), "\\\\SERVER\\SHARE\\A.DB2");
}

TEST_F(WindowsHost, DevicesAreNeverOpened) {
  for (const char* name :
       {"NUL", "nul", "CON", "NUL.DB2", "con.dbf", "AUX", "PRN", "COM1", "lpt9.db2", "CONIN$", "CONOUT$",
        "C:NUL", "SUB\\NUL.DB2", "NUL .DB2", "\\\\.\\NUL", "\\\\.\\PIPE\\X", "COM\xC2\xB9"}) {
    EXPECT_TRUE(names_device(name)) << name;
  }
  for (const char* name :
       {"NULL.DB2", "CONSOLE", "COM10", "COMX", "ACON", "A.CON", "LPT", "C:\\DATA\\X.DB2"}) {
    EXPECT_FALSE(names_device(name)) << name;
  }
  for (const char* name : {"NUL", "CON", "NUL.DB2", "COM1", "\\\\.\\NUL"}) {
    EXPECT_FALSE(file_system_.open_input(host_name(name))) << name;
    EXPECT_FALSE(create_output(host_name(name))) << name;
  }
  EXPECT_FALSE(file_system_.open_input(host_name(".")));  // a directory is no file either
}

// The output's folder is held from the same-file check to the commit: it
// cannot be renamed meanwhile, so the output cannot land in another folder
// put in its place; after the commit it can.
TEST_F(WindowsHost, TheOutputsFolderCannotBeRenamedWhileTheOutputIsMade) {
  fs::create_directories(dir_.path() / "OUT");
  dir_.write("INPUT.DB2", "i");
  const auto input = file_system_.open_input(host_name("INPUT.DB2"));
  ASSERT_TRUE(input);
  OutputName output = file_system_.find_output(host_name("OUT\\INPUT.DBF"), *input);
  EXPECT_FALSE(output.is_input);
  ASSERT_TRUE(file_system_.create_output(output));
  EXPECT_FALSE(::MoveFileW(L"OUT", L"OUT.OLD")) << "the folder was renamed while the output was made";
  EXPECT_EQ(file_system_.commit_output(output), 0);
  EXPECT_EQ(file_system_.close(*input), 0);
  EXPECT_TRUE(fs::exists(dir_.path() / "OUT" / "INPUT.DBF"));
  EXPECT_TRUE(::MoveFileW(L"OUT", L"OUT.OLD")) << "error " << ::GetLastError();
}

TEST_F(WindowsHost, SameFileByAnyName) {
  dir_.write("INPUT.DB2", "i");
  dir_.write("OTHER.DB2", "o");
  fs::create_directories(dir_.path() / "SUB");
  const auto input = file_system_.open_input(host_name("INPUT.DB2"));
  ASSERT_TRUE(input);
  EXPECT_TRUE(file_system_.find_output(host_name("INPUT.DB2"), *input).is_input);
  EXPECT_TRUE(file_system_.find_output(host_name("input.db2"), *input).is_input);
  EXPECT_TRUE(file_system_.find_output(host_name("SUB\\..\\INPUT.DB2"), *input).is_input);
  EXPECT_TRUE(file_system_.find_output(host_name("./INPUT.DB2"), *input).is_input);
  EXPECT_FALSE(file_system_.find_output(host_name("OTHER.DB2"), *input).is_input);
  EXPECT_FALSE(file_system_.find_output(host_name("MISSING.DBF"), *input).is_input);
  EXPECT_FALSE(file_system_.find_output(host_name("NUL"), *input).is_input);
  // The identity a run keeps of the outputs it wrote: the same under every
  // spelling and link, another for another file.
  const auto identity = file_system_.find_output(host_name("INPUT.DB2"), -1).identity;
  ASSERT_TRUE(identity);
  EXPECT_EQ(file_system_.find_output(host_name("sub/../input.db2"), -1).identity, identity);
  EXPECT_NE(file_system_.find_output(host_name("OTHER.DB2"), -1).identity, identity);
  EXPECT_FALSE(file_system_.find_output(host_name("MISSING.DBF"), -1).identity);
  EXPECT_TRUE(file_system_.is_directory(host_name("sub")));
  EXPECT_FALSE(file_system_.is_directory(host_name("INPUT.DB2")));
  EXPECT_FALSE(file_system_.is_directory(host_name("MISSING")));
  if (::CreateHardLinkW(L"LINK.DBF", L"INPUT.DB2", nullptr)) {
    EXPECT_TRUE(file_system_.find_output(host_name("LINK.DBF"), *input).is_input);
    EXPECT_EQ(file_system_.find_output(host_name("link.dbf"), -1).identity, identity);
  } else {
    ADD_FAILURE() << "no hard link: error " << ::GetLastError();
  }
  EXPECT_EQ(file_system_.close(*input), 0);
}

// The output is written beside the old file, which keeps its bytes until the
// new one is complete and committed; an abandoned output leaves nothing.
TEST_F(WindowsHost, OutputTakesItsNameOnlyWhenCommitted) {
  struct Case {
    const char* what;
    bool earlier;  // an earlier output is there
    bool commit;
  } cases[] = {
      {"committed over an earlier output", true, true},
      {"committed, new", false, true},
      {"abandoned, earlier output kept", true, false},
      {"abandoned, new", false, false},
  };
  const Bytes earlier = {'o', 'l', 'd'};
  const Bytes fresh = {'n', 'e', 'w', 0x1A};
  for (const auto& c : cases) {
    if (c.earlier) dir_.write("OUT.DBF", earlier);
    auto out = create_output(host_name("out.dbf"));
    ASSERT_TRUE(out) << c.what;
    ASSERT_EQ(file_system_.write(out->file, fresh.data(), fresh.size()).count, fresh.size()) << c.what;
    // Until the commit the name holds what it held.
    EXPECT_EQ(dir_.exists("OUT.DBF"), c.earlier) << c.what;
    if (c.earlier) {
      EXPECT_EQ(dir_.read("OUT.DBF"), earlier) << c.what;
    }
    EXPECT_EQ(dir_.names().size(), c.earlier ? 2u : 1u) << c.what;  // and the temporary file
    if (c.commit) {
      EXPECT_EQ(file_system_.commit_output(*out), 0) << c.what;
      EXPECT_EQ(dir_.read("OUT.DBF"), fresh) << c.what;
    } else {
      file_system_.abandon_output(*out);
      EXPECT_EQ(dir_.exists("OUT.DBF"), c.earlier) << c.what;
      if (c.earlier) {
        EXPECT_EQ(dir_.read("OUT.DBF"), earlier) << c.what;
      }
    }
    EXPECT_EQ(dir_.names().size(), c.commit || c.earlier ? 1u : 0u) << c.what;
    fs::remove(dir_.path() / "OUT.DBF");
  }
}

TEST_F(WindowsHost, AReadOnlyOutputIsKept) {
  dir_.write("KEPT.DBF", "kept");
  ASSERT_TRUE(::SetFileAttributesW(L"KEPT.DBF", FILE_ATTRIBUTE_READONLY));
  EXPECT_FALSE(create_output(host_name("KEPT.DBF")));
  ::SetFileAttributesW(L"KEPT.DBF", FILE_ATTRIBUTE_NORMAL);
  const Bytes kept = dir_.read("KEPT.DBF");
  EXPECT_EQ(std::string(kept.begin(), kept.end()), "kept");
  EXPECT_EQ(dir_.names(), std::vector<std::string>{"KEPT.DBF"});
}

// What the console control handler does when the window is closed: the
// temporary file goes, although the program still holds it open.
TEST_F(WindowsHost, AClosedConsoleLeavesNoTemporaryFile) {
  auto out = create_output(host_name("OUT.DBF"));
  ASSERT_TRUE(out);
  ASSERT_EQ(dir_.names().size(), 1u);
  remove_temporary_output();
  file_system_.abandon_output(*out);  // the process ends: its handles close
  EXPECT_TRUE(dir_.names().empty());
}

TEST_F(WindowsHost, PipeAsStandardInputFillsWholeBlocks) {
  HANDLE read_end, write_end;
  ASSERT_TRUE(::CreatePipe(&read_end, &write_end, nullptr, 4096));
  Bytes data(40000);
  for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<std::uint8_t>(i * 7 + i / 251);
  std::thread writer([&] {
    for (std::size_t done = 0; done < data.size(); done += 1000) {
      DWORD n;
      ::WriteFile(write_end, data.data() + done, 1000, &n, nullptr);
      ::Sleep(1);  // so that the reader sees pieces
    }
    ::CloseHandle(write_end);
  });
  const HANDLE previous = ::GetStdHandle(STD_INPUT_HANDLE);
  ::SetStdHandle(STD_INPUT_HANDLE, read_end);
  const auto input = file_system_.open_input(host_name(""));
  ASSERT_TRUE(input);
  Bytes got;
  for (;;) {
    Bytes block(16384);
    const IoResult result = file_system_.read(*input, block.data(), block.size());
    ASSERT_EQ(result.error, 0);
    got.insert(got.end(), block.begin(), block.begin() + static_cast<std::ptrdiff_t>(result.count));
    if (result.count < block.size()) break;
  }
  writer.join();
  ::SetStdHandle(STD_INPUT_HANDLE, previous);
  ::CloseHandle(read_end);
  EXPECT_EQ(got, data);
}

// A pipe that nobody writes holds the read until the break key.
TEST_F(WindowsHost, ABreakEndsTheWaitForAPipe) {
  HANDLE read_end, write_end;
  ASSERT_TRUE(::CreatePipe(&read_end, &write_end, nullptr, 4096));
  const HANDLE previous = ::GetStdHandle(STD_INPUT_HANDLE);
  ::SetStdHandle(STD_INPUT_HANDLE, read_end);
  clear_break();
  std::thread breaker([] {
    ::Sleep(100);
    raise_break();
  });
  const auto input = file_system_.open_input(host_name(""));
  ASSERT_TRUE(input);
  std::uint8_t block[512];
  const IoResult result = file_system_.read(*input, block, sizeof block);
  breaker.join();
  EXPECT_EQ(result.error, EINTR);
  EXPECT_EQ(result.count, 0u);
  EXPECT_TRUE(break_pending());
  // Bytes that are there are read whatever the break flag says.
  DWORD n = 0;
  ASSERT_TRUE(::WriteFile(write_end, "ab", 2, &n, nullptr));
  ::CloseHandle(write_end);
  const IoResult rest = file_system_.read(*input, block, sizeof block);
  EXPECT_EQ(rest.error, 0);
  EXPECT_EQ(rest.count, 2u);
  clear_break();
  ::SetStdHandle(STD_INPUT_HANDLE, previous);
  ::CloseHandle(read_end);
}

TEST(StandardStreams, AMissingHandleGetsTheNullDevice) {
  const HANDLE previous = ::GetStdHandle(STD_INPUT_HANDLE);
  ::SetStdHandle(STD_INPUT_HANDLE, nullptr);
  EXPECT_TRUE(open_standard_streams());
  const HANDLE now = ::GetStdHandle(STD_INPUT_HANDLE);
  EXPECT_NE(now, nullptr);
  char byte;
  DWORD n = 1;
  EXPECT_TRUE(::ReadFile(now, &byte, 1, &n, nullptr));
  EXPECT_EQ(n, 0u);  // an empty input
  ::SetStdHandle(STD_INPUT_HANDLE, previous);
  ::CloseHandle(now);
}

// The building blocks of replacing the output only once it is complete.
TEST_F(WindowsHost, ATemporaryFileTakesTheOutputsNameInOneStep) {
  struct Case {
    const char* what;
    bool target_exists;
  } cases[] = {{"an earlier output", true}, {"no earlier output", false}};
  for (const auto& c : cases) {
    if (c.target_exists) dir_.write("OUT.DBF", "earlier");
    const std::wstring target = (dir_.path() / "OUT.DBF").wstring();
    const auto first = create_temporary_beside(target);
    const auto second = create_temporary_beside(target);
    ASSERT_TRUE(first && second) << c.what;
    EXPECT_NE(first->path, second->path) << c.what;
    EXPECT_EQ(fs::path(first->path).parent_path(), dir_.path()) << c.what;
    DWORD n = 0;
    ASSERT_TRUE(::WriteFile(first->handle, "new", 3, &n, nullptr));
    ::CloseHandle(first->handle);
    ::CloseHandle(second->handle);
    ::DeleteFileW(second->path.c_str());
    // Until the replacement the earlier file is untouched.
    if (c.target_exists) {
      EXPECT_EQ(dir_.read("OUT.DBF"), (Bytes{'e', 'a', 'r', 'l', 'i', 'e', 'r'})) << c.what;
    }
    EXPECT_EQ(replace_with(first->path, target), 0) << c.what;
    EXPECT_EQ(dir_.read("OUT.DBF"), (Bytes{'n', 'e', 'w'})) << c.what;
    EXPECT_EQ(dir_.names(), std::vector<std::string>{"OUT.DBF"}) << c.what;
    fs::remove(dir_.path() / "OUT.DBF");
  }
}

TEST(ErrorNumbers, AsOnPosix) {
  struct Case {
    unsigned long code;
    int number;
  } cases[] = {
      {ERROR_DISK_FULL, 28},
      {ERROR_HANDLE_DISK_FULL, 28},
      {ERROR_BROKEN_PIPE, 32},
      {ERROR_NO_DATA, 32},
      {ERROR_READ_FAULT, 5},
      {ERROR_CRC, 5},
      {ERROR_SECTOR_NOT_FOUND, 5},
      {ERROR_FILE_TOO_LARGE, 27},
      {ERROR_NOT_ENOUGH_QUOTA, 122},
      {1295, 122},
      {ERROR_INVALID_HANDLE, 9},
      {ERROR_ACCESS_DENIED, 5},
      {ERROR_LOCK_VIOLATION, 33},
      {ERROR_NETNAME_DELETED, 64},
      {ERROR_DIRECTORY, 21},
      {ERROR_IO_DEVICE, 5},
      {0, 5},
      {100000, 5},
  };
  for (const auto& c : cases) EXPECT_EQ(error_number(c.code), c.number) << c.code;
}

TEST_F(WindowsHost, ReportLineGetsNoSecondCr) {
  const HANDLE file = ::CreateFileW(L"REPORT.TXT", GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  const HANDLE previous = ::GetStdHandle(STD_OUTPUT_HANDLE);
  ::SetStdHandle(STD_OUTPUT_HANDLE, file);
  process_standard_output().write("Runtime error 028 at 0002:0020.\r\n");
  ::SetStdHandle(STD_OUTPUT_HANDLE, previous);
  ::CloseHandle(file);
  const Bytes got = dir_.read("REPORT.TXT");
  EXPECT_EQ(std::string(got.begin(), got.end()), "Runtime error 028 at 0002:0020.\r\n");
}

TEST(CommandTail, SkipsTheProgramNameAsWindowsDoes) {
  struct Case {
    const wchar_t* line;
    const char* tail;
  } cases[] = {
      {L"upgrade_en.exe prices.db2", " prices.db2"},
      {L"upgrade_en", ""},
      {L"\"C:\\Program Files\\upgrade\\upgrade_en.exe\" \"my file.db2\"", " \"my file.db2\""},
      {L"\"C:\\Program Files\\up\"x.exe\tA.DB2", "\tA.DB2"},
      {L"\"unclosed name", ""},
      {L"upgrade_de.exe \u00E4rger.db2", " \xC3\xA4rger.db2"},
  };
  for (const auto& c : cases) EXPECT_EQ(command_tail(c.line), c.tail) << c.tail;
}

}  // namespace
}  // namespace upgrade::host::windows
