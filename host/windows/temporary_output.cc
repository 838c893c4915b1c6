#include "host/windows/temporary_output.h"

#include <windows.h>

#include <cstdio>
#include <mutex>

#include "host/temporary_output.h"
#include "host/windows/error_numbers.h"
#include "host/windows/path_syntax.h"

namespace upgrade::host::windows {

std::optional<TemporaryFile> create_temporary_beside(const std::wstring& target) {
  const std::wstring folder = target.substr(0, last_component_at(target));
  // Named after the process and a counter: CREATE_NEW fails rather than
  // take a name that exists, and the next number is tried.
  for (unsigned attempt = 0; attempt < 1000; ++attempt) {
    wchar_t name[40];
    std::swprintf(name, sizeof name / sizeof name[0], L"~upgrade-%lu-%u.tmp", ::GetCurrentProcessId(),
                  attempt);
    std::wstring path = folder + name;
    // Shared for deletion, so that the console control handler can remove
    // it while it is open.
    const HANDLE handle =
        ::CreateFileW(path.c_str(), GENERIC_WRITE | DELETE, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
                      CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle != INVALID_HANDLE_VALUE) return TemporaryFile{handle, std::move(path)};
    if (::GetLastError() != ERROR_FILE_EXISTS && ::GetLastError() != ERROR_ALREADY_EXISTS)
      return std::nullopt;
  }
  return std::nullopt;
}

int replace_with(const std::wstring& temporary, const std::wstring& target) {
  const DWORD attributes = ::GetFileAttributesW(target.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0) {
    if (::ReplaceFileW(target.c_str(), temporary.c_str(), nullptr, REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr,
                       nullptr)) {
      return 0;
    }
    // ReplaceFileW refuses some targets that a rename takes (another volume
    // cannot occur here; a target without the rights to keep): the rename
    // below still replaces it in one step.
  }
  if (::MoveFileExW(temporary.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
    return 0;
  return error_number(::GetLastError());
}

}  // namespace upgrade::host::windows

namespace upgrade::host {

namespace {

// The temporary file while it exists, for the console control handler, which
// runs in a thread of its own.
std::mutex held_mutex;
std::wstring held_path;

}  // namespace

void hold_temporary_output(const std::wstring& path) {
  const std::lock_guard<std::mutex> lock(held_mutex);
  held_path = path;
}

void release_temporary_output() {
  const std::lock_guard<std::mutex> lock(held_mutex);
  held_path.clear();
}

void remove_temporary_output() {
  const std::lock_guard<std::mutex> lock(held_mutex);
  if (held_path.empty()) return;
  ::DeleteFileW(held_path.c_str());
  held_path.clear();
}

}  // namespace upgrade::host
