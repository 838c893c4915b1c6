#include "host/standard_streams.h"

#include <windows.h>

#include <cerrno>
#include <string>

#include "host/windows/wide_text.h"
#include "host/windows/write_all.h"

namespace upgrade::host {

bool open_standard_streams() {
  // A process started without one of them (by a program that passed none)
  // gets the null device in its place, so that reads see an empty input and
  // the dialogue and the report go nowhere instead of failing.
  constexpr DWORD STREAMS[] = {STD_INPUT_HANDLE, STD_OUTPUT_HANDLE, STD_ERROR_HANDLE};
  for (const DWORD stream : STREAMS) {
    const HANDLE handle = ::GetStdHandle(stream);
    if (handle != nullptr && handle != INVALID_HANDLE_VALUE) {
      ::SetLastError(NO_ERROR);
      if (::GetFileType(handle) != FILE_TYPE_UNKNOWN || ::GetLastError() == NO_ERROR) continue;
    }
    const DWORD access = stream == STD_INPUT_HANDLE ? GENERIC_READ : GENERIC_WRITE;
    const HANDLE null_device =
        ::CreateFileW(L"NUL", access, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
    if (null_device == INVALID_HANDLE_VALUE || !::SetStdHandle(stream, null_device)) return false;
  }
  return true;
}

namespace {

// Writes to one of the standard streams; 0 or the error number.
int write_stream(DWORD stream, std::string_view text) {
  const HANDLE out = ::GetStdHandle(stream);
  if (out == nullptr || out == INVALID_HANDLE_VALUE) return EBADF;
  // The console takes UTF-16 text, whatever its code page; a file or a pipe
  // gets the bytes as they are, with no CR added to a line end: WriteFile,
  // not the C library, whose text mode would turn the report's CR LF into
  // CR CR LF.
  DWORD mode = 0;
  if (::GetConsoleMode(out, &mode))
    return windows::write_console_all(out, windows::utf8_to_wide_replacing(text));
  return windows::write_all(out, text);
}

class WindowsStandardOutput : public StandardOutput {
 public:
  explicit WindowsStandardOutput(DWORD stream) : stream_(stream) {}
  // A failure has nowhere left to be reported to.
  void write(std::string_view text) override { write_stream(stream_, text); }

 private:
  DWORD stream_;
};

}  // namespace

StandardOutput& process_standard_output() {
  static WindowsStandardOutput output(STD_OUTPUT_HANDLE);
  return output;
}

StandardOutput& process_standard_error() {
  static WindowsStandardOutput error(STD_ERROR_HANDLE);
  return error;
}

int write_standard_output(std::string_view text) { return write_stream(STD_OUTPUT_HANDLE, text); }

}  // namespace upgrade::host
