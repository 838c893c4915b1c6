#include "host/windows/console_control.h"

#include <windows.h>

#include <atomic>

#include "host/break_flag.h"
#include "host/temporary_output.h"

namespace upgrade::host::windows {
namespace {

HANDLE break_signal = nullptr;  // written once, before the handler is installed
std::atomic<void (*)()> restorer{nullptr};

BOOL WINAPI on_console_control(DWORD event) {
  switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
      raise_break();
      if (break_signal != nullptr) ::SetEvent(break_signal);
      return TRUE;
    default:
      // The console is closed, or the user logs off: the process ends when
      // this returns, so it leaves no temporary file and the console as it
      // was found.
      remove_temporary_output();
      restore_console();
      return FALSE;
  }
}

}  // namespace

void* break_event() { return break_signal; }

void restore_console() {
  if (void (*restore)() = restorer.load()) restore();
}

void set_console_restorer(void (*restore)()) { restorer.store(restore); }

void install_control_handler() {
  // Auto-reset: each wait sees a break that came since the last one.
  if (break_signal == nullptr) break_signal = ::CreateEventW(nullptr, FALSE, FALSE, nullptr);
  ::SetConsoleCtrlHandler(on_console_control, TRUE);
}

}  // namespace upgrade::host::windows

namespace upgrade::host {

void install_break_handling() { windows::install_control_handler(); }

}  // namespace upgrade::host
