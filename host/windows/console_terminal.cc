// The terminals of a Windows process: the console (CONIN$ and CONOUT$) when
// the process has one, else standard error for the dialogue and standard
// input for the name; with standard output no console, the dialogue goes
// there. A change of the console's size while a line is typed
// is passed on as a resize notice (host/screen_flags.h).
#include <windows.h>

#include <cstdlib>
#include <deque>
#include <string>

#include "host/break_flag.h"
#include "host/open_line.h"
#include "host/screen_flags.h"
#include "host/terminal.h"
#include "host/windows/console_control.h"
#include "host/windows/console_keys.h"
#include "host/windows/wide_text.h"
#include "host/windows/write_all.h"

namespace upgrade::host::windows {
namespace {

constexpr wchar_t RENDITION_NORMAL[] = L"\x1b[22m";

// What every way out needs to put the console back. Written once, when the
// console is opened, before the exit hook and the close handler can use it.
struct SavedConsole {
  HANDLE input = INVALID_HANDLE_VALUE;
  HANDLE output = INVALID_HANDLE_VALUE;
  DWORD input_mode = 0;
  DWORD output_mode = 0;
};
SavedConsole saved;

void restore_modes() {
  if (saved.output == INVALID_HANDLE_VALUE) return;
  DWORD written;
  ::WriteConsoleW(saved.output, RENDITION_NORMAL, static_cast<DWORD>(wcslen(RENDITION_NORMAL)), &written,
                  nullptr);
  ::SetConsoleMode(saved.input, saved.input_mode);
  ::SetConsoleMode(saved.output, saved.output_mode);
}

class ConsoleTerminal : public Terminal {
 public:
  ConsoleTerminal(HANDLE input, HANDLE output, DWORD input_mode, DWORD output_mode)
      : input_(input), output_(output) {
    saved = {input, output, input_mode, output_mode};
    set_console_restorer(restore_modes);
    std::atexit(restore_modes);
    // Escape sequences for the bold rendition and the column; the cursor
    // leaves the last column at once, as on the PC screen (the console
    // writes the line end itself after the last column).
    ::SetConsoleMode(output_, output_mode | ENABLE_PROCESSED_OUTPUT | ENABLE_WRAP_AT_EOL_OUTPUT |
                                  ENABLE_VIRTUAL_TERMINAL_PROCESSING);
  }
  ~ConsoleTerminal() override {
    restore_modes();
    set_console_restorer(nullptr);
    saved = {};
    ::CloseHandle(input_);
    ::CloseHandle(output_);
  }

  bool is_interactive() const override { return true; }

  int width() override {
    CONSOLE_SCREEN_BUFFER_INFO info;
    // The buffer's width is where the console wraps.
    if (::GetConsoleScreenBufferInfo(output_, &info) && info.dwSize.X > 0) return info.dwSize.X;
    return 80;
  }

  void write(std::string_view bytes) override {
    // One update of the screen as UTF-16 text, in one call where the console
    // takes it whole.
    // Console output does not fail; nothing to do about it if it does.
    write_console_all(output_, utf8_to_wide_replacing(bytes));
  }

  void begin_line_input() override {
    // Key by key without echo. Processed input stays on: Ctrl-C is the
    // break key, through the control handler. Window input brings a change
    // of the buffer's size as an event, which the console answers by drawing
    // the typed line again.
    ::SetConsoleMode(input_, ((saved.input_mode | ENABLE_PROCESSED_INPUT | ENABLE_WINDOW_INPUT) &
                              ~(ENABLE_LINE_INPUT | ENABLE_ECHO_INPUT | ENABLE_MOUSE_INPUT)));
  }

  void end_line_input() override { ::SetConsoleMode(input_, saved.input_mode); }

  int read_byte(int timeout_ms) override {
    const ULONGLONG deadline = ::GetTickCount64() + static_cast<ULONGLONG>(timeout_ms < 0 ? 0 : timeout_ms);
    for (;;) {
      if (!pending_.empty()) {
        const unsigned char byte = static_cast<unsigned char>(pending_.front());
        pending_.pop_front();
        return byte;
      }
      if (break_pending() || (timeout_ms < 0 && resize_pending())) return INTERRUPTED;
      DWORD wait = INFINITE;
      if (timeout_ms >= 0) {
        const ULONGLONG now = ::GetTickCount64();
        wait = now >= deadline ? 0 : static_cast<DWORD>(deadline - now);
      }
      // The break event first: a break and a key together end the wait as
      // a break.
      HANDLE waits[2] = {break_event(), input_};
      const DWORD count = waits[0] != nullptr ? 2 : 1;
      const DWORD ready = ::WaitForMultipleObjects(count, count == 2 ? waits : waits + 1, FALSE, wait);
      if (ready == WAIT_TIMEOUT) return TIMED_OUT;
      if (count == 2 && ready == WAIT_OBJECT_0) return INTERRUPTED;
      if (ready == WAIT_FAILED) return END_OF_INPUT;
      INPUT_RECORD record;
      DWORD n = 0;
      if (!::ReadConsoleInputW(input_, &record, 1, &n)) return END_OF_INPUT;
      if (n == 0) continue;
      if (record.EventType == WINDOW_BUFFER_SIZE_EVENT) {
        // Not within a key's bytes (a timed wait), which come together.
        raise_resize();
        if (timeout_ms < 0) return INTERRUPTED;
        continue;
      }
      std::string bytes;
      keys_.translate(record, bytes);
      pending_.insert(pending_.end(), bytes.begin(), bytes.end());
    }
  }

  void discard_input() override {
    ::FlushConsoleInputBuffer(input_);
    pending_.clear();
  }

 private:
  HANDLE input_;
  HANDLE output_;
  KeyTranslator keys_;
  std::deque<char> pending_;  // bytes of a key not yet read
};

// The dialogue when standard output is no console (a file, a pipe): plain
// text lines to standard output, a name typed on the console, which shows the
// prompt and echoes the keys that make the line.
class RedirectedConsole : public ConsoleTerminal {
 public:
  using ConsoleTerminal::ConsoleTerminal;

  bool is_interactive() const override { return false; }
  int width() override { return 80; }

  void write(std::string_view bytes) override {
    write_all(::GetStdHandle(STD_OUTPUT_HANDLE), bytes);
    open_line_.follow(bytes);
  }

  void begin_line_input() override {
    ConsoleTerminal::begin_line_input();
    prompt_due_ = true;
    in_escape_ = false;
  }

  void end_line_input() override {
    prompt_due_ = false;
    ConsoleTerminal::end_line_input();
  }

  int read_byte(int timeout_ms) override {
    // The prompt, written out before the first key is waited for.
    if (prompt_due_) {
      ConsoleTerminal::write(open_line_.text());
      prompt_due_ = false;
    }
    const int byte = ConsoleTerminal::read_byte(timeout_ms);
    if (byte >= 0) echo(static_cast<unsigned char>(byte));
    return byte;
  }

 private:

  // The keys of the line as the console would echo them: text, a step back
  // and Enter; the sequences of other keys are not shown.
  void echo(unsigned char byte) {
    if (in_escape_) {
      in_escape_ = !(byte >= 0x40 && byte <= 0x7E && byte != '[' && byte != 'O');
      return;
    }
    if (byte == 0x1B) {
      in_escape_ = true;
    } else if (byte == 0x08 || byte == 0x7F) {
      ConsoleTerminal::write("\b \b");
    } else if (byte == '\r') {
      ConsoleTerminal::write("\r\n");
    } else if (byte >= 0x20) {
      const char c = static_cast<char>(byte);
      ConsoleTerminal::write(std::string_view(&c, 1));
    }
  }

  OpenLine open_line_;  // the prompt, when a name is asked
  bool prompt_due_ = false;
  bool in_escape_ = false;
};

// Without a console: the dialogue to standard output where it is no console,
// else to standard error; the name from standard input.
class StreamTerminal : public Terminal {
 public:
  explicit StreamTerminal(DWORD stream) : stream_(stream) {}
  bool is_interactive() const override { return false; }
  int width() override { return 80; }
  void write(std::string_view bytes) override { write_all(::GetStdHandle(stream_), bytes); }
  void begin_line_input() override {}
  void end_line_input() override {}

  int read_byte(int timeout_ms) override {
    const HANDLE input = ::GetStdHandle(STD_INPUT_HANDLE);
    if (input == nullptr || input == INVALID_HANDLE_VALUE) return END_OF_INPUT;
    // A pipe can be asked whether a byte waits; a file always has one ready
    // or has ended.
    if (timeout_ms >= 0 && ::GetFileType(input) == FILE_TYPE_PIPE) {
      const ULONGLONG deadline = ::GetTickCount64() + static_cast<ULONGLONG>(timeout_ms);
      for (;;) {
        DWORD available = 0;
        if (!::PeekNamedPipe(input, nullptr, 0, nullptr, &available, nullptr)) return END_OF_INPUT;
        if (available > 0) break;
        if (::GetTickCount64() >= deadline) return TIMED_OUT;
        ::Sleep(5);
      }
    }
    unsigned char byte;
    DWORD n = 0;
    if (!::ReadFile(input, &byte, 1, &n, nullptr) || n == 0) return END_OF_INPUT;
    return byte;
  }

  void discard_input() override {}

 private:
  DWORD stream_;
};

HANDLE open_console(const wchar_t* name) {
  return ::CreateFileW(name, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                       OPEN_EXISTING, 0, nullptr);
}

}  // namespace
}  // namespace upgrade::host::windows

namespace upgrade::host {

std::unique_ptr<Terminal> open_terminal() {
  // The dialogue goes to the console unless standard output is redirected; a
  // handle is a console only when it has a console mode (NUL passes the
  // C library's isatty, not this).
  const HANDLE input = windows::open_console(L"CONIN$");
  const HANDLE output = windows::open_console(L"CONOUT$");
  DWORD input_mode = 0, output_mode = 0;
  if (input != INVALID_HANDLE_VALUE && output != INVALID_HANDLE_VALUE &&
      ::GetConsoleMode(input, &input_mode) && ::GetConsoleMode(output, &output_mode)) {
    // Standard output redirected: the dialogue follows it, so that a log or
    // a pipe holds it; a name is still typed on the console.
    DWORD standard_mode = 0;
    if (!::GetConsoleMode(::GetStdHandle(STD_OUTPUT_HANDLE), &standard_mode)) {
      return std::make_unique<windows::RedirectedConsole>(input, output, input_mode, output_mode);
    }
    return std::make_unique<windows::ConsoleTerminal>(input, output, input_mode, output_mode);
  }
  if (input != INVALID_HANDLE_VALUE) ::CloseHandle(input);
  if (output != INVALID_HANDLE_VALUE) ::CloseHandle(output);
  DWORD standard_mode = 0;
  if (!::GetConsoleMode(::GetStdHandle(STD_OUTPUT_HANDLE), &standard_mode)) {
    return std::make_unique<windows::StreamTerminal>(STD_OUTPUT_HANDLE);
  }
  return std::make_unique<windows::StreamTerminal>(STD_ERROR_HANDLE);
}

}  // namespace upgrade::host
