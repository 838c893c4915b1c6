// The Windows program itself (upgrade_en.exe) on a real folder, started with
// a command line as cmd passes it: its own wildcard expansion in both letter
// cases, a quoted pattern, a pattern that matches nothing, and the target
// directory with a drive letter and with '\'. Without a console, its
// standard output a file, which the dialogue then goes to.
#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "host/windows/wide_text.h"
#include "tests/dbase2_builder.h"
#include "tests/expected_conversion.h"
#include "tests/message_texts.h"
#include "tests/temp_dir.h"

namespace upgrade {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

// The program beside the tests' build folder.
fs::path program() {
  std::wstring self(MAX_PATH, L'\0');
  self.resize(::GetModuleFileNameW(nullptr, self.data(), static_cast<DWORD>(self.size())));
  return fs::path(self).parent_path() / UPGRADE_PROGRAM_FOLDER / "upgrade_en.exe";
}

struct ProgramRun {
  DWORD status = 0;
  std::string dialogue;  // standard output
};

// Runs the program in `dir` with `arguments` as the text after its name.
ProgramRun run_program(const fs::path& dir, const std::wstring& arguments) {
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  const fs::path output_file = dir / "stdout.txt";
  const HANDLE output = ::CreateFileW(output_file.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit,
                                      CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  const HANDLE null_device =
      ::CreateFileW(L"NUL", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                    OPEN_EXISTING, 0, nullptr);
  STARTUPINFOW start{};
  start.cb = sizeof start;
  start.dwFlags = STARTF_USESTDHANDLES;
  start.hStdInput = null_device;
  start.hStdOutput = output;
  start.hStdError = null_device;
  std::wstring line = L"\"" + program().wstring() + L"\" " + arguments;
  PROCESS_INFORMATION process{};
  ProgramRun run;
  const bool started = ::CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE, DETACHED_PROCESS,
                                        nullptr, dir.c_str(), &start, &process);
  ::CloseHandle(output);
  ::CloseHandle(null_device);
  if (!started) {
    ADD_FAILURE() << "cannot start " << program().string() << ": error " << ::GetLastError();
    return run;
  }
  ::WaitForSingleObject(process.hProcess, 60000);
  ::GetExitCodeProcess(process.hProcess, &run.status);
  ::CloseHandle(process.hProcess);
  ::CloseHandle(process.hThread);
  const Bytes text = testing::read_bytes(output_file);
  run.dialogue.assign(text.begin(), text.end());
  fs::remove(output_file);
  return run;
}

// dBase II tables of one record each, told apart by its text.
Bytes table(const std::string& text) {
  Bytes data = testing::dbase2_header({.record_count = 1, .fields = {{"NAME", 'C', 3}}});
  data.push_back(' ');
  data.insert(data.end(), text.begin(), text.end());
  data.push_back(0x1A);
  return data;
}

// Every file below `dir` by its relative path ('/' between folders).
std::map<std::string, Bytes> files_below(const fs::path& dir) {
  std::map<std::string, Bytes> files;
  for (const auto& entry : fs::recursive_directory_iterator(dir)) {
    if (entry.is_directory()) continue;
    files[fs::relative(entry.path(), dir).generic_string()] = testing::read_bytes(entry.path());
  }
  return files;
}

std::string count_line(int converted, int refused) {
  return testing::english_text(&console::Messages::MSG_SUMMARY_CONVERTED) + std::to_string(converted) +
         testing::english_text(&console::Messages::MSG_SUMMARY_REFUSED) + std::to_string(refused) + "\n";
}

TEST(WindowsProgram, WildcardsAndTargetDirectories) {
  testing::TempDir dir;
  const std::string absolute_out = (dir.path() / "out").string();  // with its drive letter
  ASSERT_EQ(absolute_out[1], ':') << absolute_out;
  struct Case {
    const char* name;
    std::wstring arguments;
    DWORD status;
    std::map<std::string, std::string> outputs;  // each new file: the input it converts
    std::string dialogue_end;
    const char* folder = "";  // where it runs, below the test's folder
  } cases[] = {
      {"upper-case pattern",
       L"-t out in\\*.DBF",
       1,
       {{"out/ACG.DBF", "in/ACG.DBF"}, {"out/TENANT.DBF", "in/tenant.dbf"}},
       "\n" + count_line(2, 1)},
      {"lower-case pattern",
       L"-t out in\\*.dbf",
       1,
       {{"out/ACG.DBF", "in/ACG.DBF"}, {"out/TENANT.DBF", "in/tenant.dbf"}},
       "\n" + count_line(2, 1)},
      {"a pattern with ? in the current folder",
       L"-t ..\\out ???.DBF",
       0,
       {{"out/ACG.DBF", "in/ACG.DBF"}},
       testing::english_text(&console::Messages::MSG_CONVERTED) + "\n",
       "in"},
      {"a quoted pattern",
       L"-t out \"in\\*.DBF\"",
       1,
       {},
       testing::english_text(&console::Messages::MSG_NOT_FOUND) + "\nin\\*.DBF" +
           testing::english_text(&console::Messages::MSG_NOT_CONVERTED) + "\n"},
      {"a pattern that matches nothing",
       L"-t out in\\*.XYZ",
       1,
       {},
       testing::english_text(&console::Messages::MSG_NOT_FOUND) + "\nin\\*.XYZ" +
           testing::english_text(&console::Messages::MSG_NOT_CONVERTED) + "\n"},
      {"a drive letter",
       L"--target-directory=" + host::windows::utf8_to_wide_replacing(absolute_out) + L" in\\ACG.DBF",
       0,
       {{"out/ACG.DBF", "in/ACG.DBF"}},
       testing::english_text(&console::Messages::MSG_CONVERTED) + "\n"},
      {"backslashes",
       L"-t sub\\deeper in\\STORIES.db2",
       0,
       {{"sub/deeper/STORIES.DBF", "in/STORIES.db2"}},
       "in\\STORIES.db2" + testing::english_text(&console::Messages::MSG_JOIN) + "sub\\deeper\\STORIES.DBF" +
           testing::english_text(&console::Messages::MSG_CONVERTED) + "\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(dir.path());
    fs::create_directories(dir / "in");
    fs::create_directories(dir / "out");
    fs::create_directories(dir / "sub/deeper");
    dir.write("in/ACG.DBF", table("acg"));
    dir.write("in/tenant.dbf", table("ten"));
    dir.write("in/STORIES.db2", table("sto"));
    dir.write("in/OLD3.DBF", testing::expected_dbase3(table("old")));  // a dBase III file: refused
    const auto before = files_below(dir.path());
    const ProgramRun run = run_program(dir / c.folder, c.arguments);
    EXPECT_EQ(run.status, c.status) << run.dialogue;
    EXPECT_TRUE(run.dialogue.ends_with(c.dialogue_end)) << run.dialogue;
    std::map<std::string, Bytes> expected = before;
    for (const auto& [output, input] : c.outputs)
      expected[output] = testing::expected_dbase3(before.at(input));
    EXPECT_EQ(files_below(dir.path()), expected);
  }
}

}  // namespace
}  // namespace upgrade
