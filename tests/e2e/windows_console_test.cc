// The Windows programs on the pseudo-terminal, run under Wine, whose console
// draws onto it: the same dialogue as the Linux programs, also the line
// editor and the break key. Wine's console redraws the screen its own way,
// so the tests look at the screen, never at the bytes sent.
//
// They run when UPGRADE_WINDOWS_BUILD names the Windows build folder (the
// test command sets it after the cross-build), and are skipped otherwise.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "tests/e2e/dialogue.h"

namespace upgrade::e2e {
namespace {

constexpr int VALUE_COLUMN = 33;

std::string windows_build() {
  const char* folder = std::getenv("UPGRADE_WINDOWS_BUILD");
  return folder != nullptr ? folder : "";
}

class WindowsConsole : public ::testing::TestWithParam<Language> {
 protected:
  void SetUp() override {
    if (windows_build().empty()) {
      GTEST_SKIP()
          << "no Windows build: set UPGRADE_WINDOWS_BUILD to the cross-build folder (tools/test.sh does)";
    }
    ::setenv("UPGRADE_WINEPREFIX", (windows_build() + "/wine-prefix").c_str(), 1);
  }

  // The prompt is shown and Wine has put the terminal into raw mode, which it
  // does at the first wait for a key. (Session::wait_for_prompt also looks at
  // the system call the process waits in, which under Wine is another.)
  static bool wait_for_prompt(Session& session, std::string prompt) {
    while (!prompt.empty() && prompt.back() == ' ') prompt.pop_back();
    return session.wait_until([&] {
      return session.count_lines_starting(prompt) > 0 && (session.settings_now().c_lflag & ICANON) == 0;
    });
  }

  // The .exe of the language under Wine, through the test command's wrapper.
  Options options(std::vector<std::string> arguments = {}) const {
    const std::string exe =
        windows_build() + "/" + std::filesystem::path(GetParam().program).filename().string() + ".exe";
    arguments.insert(arguments.begin(), exe);
    return {.program = UPGRADE_SOURCE_DIR "/tools/wine-run.sh", .arguments = arguments};
  }
};

TEST_P(WindowsConsole, ConvertsTheNamedFileWithTheLinuxDialogue) {
  const Language& l = GetParam();
  TempDir dir;
  const SampleDatabase db = sample_database();
  dir.write("PRICES.DB2", db.input);

  Session session(dir, options({"prices.db2"}));
  const Outcome outcome = session.finish();
  ASSERT_TRUE(outcome.exited && outcome.status == 0) << outcome.describe() << "\n" << session.screen().dump();

  const Screen& screen = session.screen();
  EXPECT_EQ(screen.row(1).text(), trimmed(l.title)) << screen.dump();
  const std::vector<std::string> report = sample_report(l);
  for (std::size_t i = 0; i < report.size(); ++i) {
    EXPECT_EQ(screen.row(3 + static_cast<int>(i)).text(), report[i]) << "row " << 3 + i << "\n"
                                                                     << screen.dump();
  }
  const int closing_row = 3 + static_cast<int>(report.size());
  EXPECT_EQ(screen.row(closing_row).text(), trimmed(l.closing("PRICES.DB2", "PRICES.DBF")));
  // The values are bold from column 34, the labels are not.
  for (int r : {3, 4, 5, closing_row - 1}) {
    const Line line = screen.row(r);
    for (int c = 0; c < line.length(); ++c)
      EXPECT_EQ(line.bold(c), c >= VALUE_COLUMN) << "row " << r << " column " << c + 1;
  }
  EXPECT_FALSE(screen.pen_bold());
  EXPECT_EQ(dir.read("PRICES.DBF"), db.expected_output);
  EXPECT_EQ(dir.names(), (std::vector<std::string>{"PRICES.DB2", "PRICES.DBF"}));
}

TEST_P(WindowsConsole, TheNameTypedAtThePromptIsEditedAndConverted) {
  const Language& l = GetParam();
  TempDir dir;
  const SampleDatabase db = sample_database();
  dir.write("PRICES.DB2", db.input);

  Session session(dir, options());
  ASSERT_TRUE(wait_for_prompt(session, l.prompt)) << session.screen().dump();
  // A wrong letter taken back with Backspace (DEL from the terminal), a
  // cursor key that does nothing, Ctrl-A that erases the whole line. (Esc
  // does the same, but Wine holds a lone Esc from the terminal back as the
  // start of a sequence, so it never arrives.)
  session.type("junk");
  ASSERT_TRUE(session.wait_for_text(l.prompt + "junk")) << session.screen().dump();
  session.type("\x01");
  ASSERT_TRUE(session.wait_until([&] {
    return session.last_line_starting(trimmed(l.prompt))->text() == trimmed(l.prompt);
  })) << "Ctrl-A erases the line\n"
      << session.screen().dump();
  session.type("pricez\x7f");
  session.type("\x1b[D");
  session.type("s.db2\r");
  const Outcome outcome = session.finish();
  ASSERT_TRUE(outcome.exited && outcome.status == 0) << outcome.describe() << "\n" << session.screen().dump();
  EXPECT_EQ(session.last_line_starting(l.prompt)->text(), l.prompt + "prices.db2") << session.screen().dump();
  EXPECT_EQ(dir.read("PRICES.DBF"), db.expected_output);
}

TEST_P(WindowsConsole, CtrlCAtThePromptEndsWith255AndRestoresTheTerminal) {
  const Language& l = GetParam();
  TempDir dir;
  Session session(dir, options());
  ASSERT_TRUE(wait_for_prompt(session, l.prompt)) << session.screen().dump();
  session.type("abc");
  ASSERT_TRUE(session.wait_for_text(l.prompt + "abc")) << session.screen().dump();
  session.type("\x03");
  const Outcome outcome = session.finish();
  EXPECT_TRUE(outcome.exited && outcome.status == 255) << outcome.describe() << "\n"
                                                       << session.screen().dump();
  EXPECT_EQ(session.last_line_starting(l.prompt)->text(), l.prompt + "abc^C") << session.screen().dump();
  EXPECT_FALSE(session.screen().pen_bold());
  EXPECT_EQ(settings_difference(session.settings_before(), session.settings_now()), "");
  EXPECT_TRUE(dir.names().empty());
}

// A name with a space, which Wine passes in quotation marks on the command
// line, is one argument, whole; the closing line names the input as found.
TEST_P(WindowsConsole, AQuotedNameWithSpacesIsOneName) {
  const Language& l = GetParam();
  TempDir dir;
  const SampleDatabase db = sample_database();
  dir.write("Old Prices.db2", db.input);
  Session session(dir, options({"old prices.db2"}));
  const Outcome outcome = session.finish();
  ASSERT_TRUE(outcome.exited && outcome.status == 0) << outcome.describe() << "\n" << session.screen().dump();
  EXPECT_TRUE(session.screen().row(3 + static_cast<int>(sample_report(l).size())).text() ==
              trimmed(l.closing("Old Prices.db2", "OLD PRICES.DBF")))
      << session.screen().dump();
  EXPECT_EQ(dir.read("OLD PRICES.DBF"), db.expected_output);
}

INSTANTIATE_TEST_SUITE_P(BothPrograms, WindowsConsole, ::testing::ValuesIn(both_languages()),
                         [](const auto& info) { return std::string(info.param.name); });

// The console terminal's own tests (tests/windows/console_terminal_test.cc)
// need a console, which Wine gives a program on a terminal: key events, a
// change of the buffer's size and Ctrl-C put into the console's input. (Wine
// itself passes no resize of the terminal on to the console.)
TEST(WindowsConsoleTerminal, ItsTestsPassOnWinesConsole) {
  if (windows_build().empty()) {
    GTEST_SKIP()
        << "no Windows build: set UPGRADE_WINDOWS_BUILD to the cross-build folder (tools/test.sh does)";
  }
  ::setenv("UPGRADE_WINEPREFIX", (windows_build() + "/wine-prefix").c_str(), 1);
  TempDir dir;
  Session session(dir, {.program = UPGRADE_SOURCE_DIR "/tools/wine-run.sh",
                        .arguments = {windows_build() + "/tests/unit_tests.exe",
                                      "--gtest_filter=ConsoleTerminal.*", "--gtest_brief=1"},
                        .capture_stdout = true});
  const Outcome outcome = session.finish();
  const std::string output = session.standard_output();
  EXPECT_TRUE(outcome.exited && outcome.status == 0) << outcome.describe() << "\n" << output;
  EXPECT_EQ(output.find("SKIPPED"), std::string::npos) << output;
  EXPECT_NE(output.find("2 tests"), std::string::npos) << output;
}

}  // namespace
}  // namespace upgrade::e2e
