// The console terminal on the process's console: key events, a change of the
// buffer's size and the break key, put into the console's input as Windows
// would, and read as the line editor reads them.
#include <gtest/gtest.h>
#include <windows.h>

#include "host/break_flag.h"
#include "host/screen_flags.h"
#include "host/terminal.h"
#include "host/windows/console_control.h"

namespace upgrade::host::windows {
namespace {

class ConsoleTerminal : public ::testing::Test {
 protected:
  void SetUp() override {
    // A process started without a console (as the tests are) makes one.
    if (::GetConsoleWindow() == nullptr && !::AllocConsole() && ::GetLastError() != ERROR_ACCESS_DENIED) {
      GTEST_SKIP() << "no console can be made here: error " << ::GetLastError();
    }
    input_ = ::CreateFileW(L"CONIN$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                           nullptr, OPEN_EXISTING, 0, nullptr);
    terminal_ = open_terminal();
    if (input_ == INVALID_HANDLE_VALUE || !terminal_->is_interactive()) {
      // Wine makes a console with no input for a program started without a
      // terminal: the test command runs these tests again on a
      // pseudo-terminal (WindowsConsoleTerminal in the end-to-end suite).
      GTEST_SKIP() << "no console input here (under Wine: no terminal); run on a terminal";
    }
    install_control_handler();
    clear_break();
    take_resize();
    terminal_->discard_input();
  }
  void TearDown() override {
    terminal_.reset();
    if (input_ != INVALID_HANDLE_VALUE) ::CloseHandle(input_);
  }

  void put(const INPUT_RECORD& record) {
    DWORD n = 0;
    ASSERT_TRUE(::WriteConsoleInputW(input_, &record, 1, &n));
    ASSERT_EQ(n, 1u);
  }

  HANDLE input_ = INVALID_HANDLE_VALUE;
  std::unique_ptr<Terminal> terminal_;
};

INPUT_RECORD key(wchar_t unit) {
  INPUT_RECORD record{};
  record.EventType = KEY_EVENT;
  record.Event.KeyEvent.bKeyDown = TRUE;
  record.Event.KeyEvent.wRepeatCount = 1;
  record.Event.KeyEvent.uChar.UnicodeChar = unit;
  return record;
}

INPUT_RECORD buffer_size(SHORT columns) {
  INPUT_RECORD record{};
  record.EventType = WINDOW_BUFFER_SIZE_EVENT;
  record.Event.WindowBufferSizeEvent.dwSize = {columns, 25};
  return record;
}

TEST_F(ConsoleTerminal, AResizeEndsTheKeyWaitButNotAKeysBytes) {
  terminal_->begin_line_input();
  put(key(L'a'));
  put(buffer_size(40));
  put(key(L'\u00FC'));  // two bytes in UTF-8
  put(buffer_size(60));
  put(key(L'b'));
  EXPECT_EQ(terminal_->read_byte(-1), 'a');
  EXPECT_EQ(terminal_->read_byte(-1), Terminal::INTERRUPTED);
  EXPECT_TRUE(take_resize());
  EXPECT_EQ(terminal_->read_byte(-1), 0xC3);
  // Within a key's bytes the wait is timed: the resize is noted and the wait
  // goes on.
  EXPECT_EQ(terminal_->read_byte(100), 0xBC);
  EXPECT_EQ(terminal_->read_byte(100), 'b');
  EXPECT_TRUE(take_resize());
  EXPECT_EQ(terminal_->read_byte(50), Terminal::TIMED_OUT);
  terminal_->end_line_input();
}

TEST_F(ConsoleTerminal, ABreakEndsTheKeyWait) {
  terminal_->begin_line_input();
  ASSERT_TRUE(::GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0));
  EXPECT_EQ(terminal_->read_byte(2000), Terminal::INTERRUPTED);
  EXPECT_TRUE(break_pending());
  clear_break();
  terminal_->end_line_input();
}

}  // namespace
}  // namespace upgrade::host::windows
