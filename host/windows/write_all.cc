#include "host/windows/write_all.h"

#include <windows.h>

#include <cerrno>

#include "host/windows/error_numbers.h"

namespace upgrade::host::windows {
namespace {

// The error number of the write that failed just now.
int write_error(BOOL written) { return written ? ENOSPC : error_number(::GetLastError()); }

}  // namespace

int write_all(void* handle, std::string_view bytes) {
  while (!bytes.empty()) {
    DWORD n = 0;
    const BOOL written = ::WriteFile(handle, bytes.data(), static_cast<DWORD>(bytes.size()), &n, nullptr);
    if (!written || n == 0) return write_error(written);
    bytes.remove_prefix(n);
  }
  return 0;
}

int write_console_all(void* console, std::wstring_view text) {
  while (!text.empty()) {
    DWORD n = 0;
    const BOOL written = ::WriteConsoleW(console, text.data(), static_cast<DWORD>(text.size()), &n, nullptr);
    if (!written || n == 0) return write_error(written);
    text.remove_prefix(n);
  }
  return 0;
}

}  // namespace upgrade::host::windows
