// The input and the table of handles: a disk file opened for reading by its
// name as found, the standard input, and a pipe or the console read as a
// stream, a break ending the wait for it.
#include <windows.h>

#include <algorithm>
#include <cerrno>
#include <string>

#include "host/break_flag.h"
#include "host/windows/console_control.h"
#include "host/windows/device_names.h"
#include "host/windows/error_numbers.h"
#include "host/windows/wide_text.h"
#include "host/windows/windows_file_system.h"

namespace upgrade::host::windows {
namespace {

constexpr FileHandle STANDARD_INPUT = 0;
// How often a pipe with no bytes is asked again while a break is awaited.
constexpr DWORD PIPE_POLL_MS = 10;

bool is_disk_file(HANDLE handle) {
  BY_HANDLE_FILE_INFORMATION info;
  return ::GetFileType(handle) == FILE_TYPE_DISK && ::GetFileInformationByHandle(handle, &info) &&
         (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

// Waits until the pipe has bytes or has ended; false when a break ends the
// wait, or came before it while no bytes were there. Bytes that are there
// are read whatever the break flag says, as from a file.
bool wait_for_pipe(HANDLE pipe) {
  for (;;) {
    DWORD available = 0;
    // A pipe that cannot be asked (its writer has left, or it is no named
    // pipe) leaves the answer to the read.
    if (!::PeekNamedPipe(pipe, nullptr, 0, nullptr, &available, nullptr) || available > 0) return true;
    if (break_pending()) return false;
    if (void* event = break_event()) {
      ::WaitForSingleObject(event, PIPE_POLL_MS);
    } else {
      ::Sleep(PIPE_POLL_MS);
    }
  }
}

}  // namespace

WindowsFileSystem::WindowsFileSystem(Folders& folders) : listings_(folders) {}

std::optional<std::wstring> WindowsFileSystem::file_path(const FileName& name) {
  const auto path = to_host_path(name, listings_);
  if (!path || names_device(*path)) return std::nullopt;
  return utf8_to_wide(*path);
}

WindowsFileSystem::~WindowsFileSystem() {
  abandon_made();
  release_folder();
  for (void* handle : handles_) {
    if (handle != nullptr) ::CloseHandle(handle);
  }
}

void* WindowsFileSystem::handle_of(FileHandle file) const {
  if (file == STANDARD_INPUT) return ::GetStdHandle(STD_INPUT_HANDLE);
  if (file < 1 || static_cast<std::size_t>(file) > handles_.size()) return INVALID_HANDLE_VALUE;
  void* handle = handles_[static_cast<std::size_t>(file) - 1];
  return handle != nullptr ? handle : INVALID_HANDLE_VALUE;
}

FileHandle WindowsFileSystem::add(void* handle) {
  handles_.push_back(handle);
  return static_cast<FileHandle>(handles_.size());
}

std::optional<FileHandle> WindowsFileSystem::open_input(const FileName& name) {
  // A new file's run: the folder held for the last one's output goes.
  if (output_.file < 0) release_folder();
  // Opening a disk file does not wait; a break that came before ends the
  // run all the same, as where it does.
  if (break_pending()) return std::nullopt;
  if (name.bytes.empty()) return STANDARD_INPUT;
  const auto path = file_path(name);
  if (!path) return std::nullopt;
  // Others may go on reading and writing the file, as on POSIX.
  const HANDLE handle =
      ::CreateFileW(path->c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return std::nullopt;
  if (!is_disk_file(handle)) {
    ::CloseHandle(handle);
    return std::nullopt;
  }
  return add(handle);
}

FileName WindowsFileSystem::found_name(const FileName& name) {
  auto path = to_host_path(name, listings_);
  if (!path) return name;
  // The "\\?\" prefix keeps its backslashes: there '/' separates nothing.
  const std::size_t from = path->rfind("\\\\?\\", 0) == 0 ? 4 : 0;
  std::replace(path->begin() + static_cast<std::ptrdiff_t>(from), path->end(), '\\', '/');
  return {NameKind::HOST, *path};
}

bool WindowsFileSystem::is_directory(const FileName& name) {
  const auto path = file_path(name);
  if (!path) return false;
  const DWORD attributes = ::GetFileAttributesW(path->c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

IoResult WindowsFileSystem::read(FileHandle file, std::uint8_t* buffer, std::size_t count) {
  const HANDLE handle = handle_of(file);
  if (::GetFileType(handle) != FILE_TYPE_DISK) return read_stream(handle, buffer, count);
  DWORD n = 0;
  const DWORD ask = static_cast<DWORD>(std::min(count, MAX_CALL));
  // For a disk file a short read is the end already.
  if (!::ReadFile(handle, buffer, ask, &n, nullptr)) {
    const DWORD code = ::GetLastError();
    if (code != ERROR_HANDLE_EOF) return {0, error_number(code)};
  }
  return {n, 0};
}

std::optional<std::uint64_t> WindowsFileSystem::size(FileHandle file) {
  const HANDLE handle = handle_of(file);
  LARGE_INTEGER size;
  if (::GetFileType(handle) != FILE_TYPE_DISK || !::GetFileSizeEx(handle, &size)) return std::nullopt;
  return static_cast<std::uint64_t>(size.QuadPart);
}

IoResult WindowsFileSystem::read_at(FileHandle file, std::uint64_t offset, std::uint8_t* buffer,
                                    std::size_t count) {
  const HANDLE handle = handle_of(file);
  if (::GetFileType(handle) != FILE_TYPE_DISK) return {0, ESPIPE};
  // A read at an offset moves the position of a handle opened for ordinary
  // reads: it is put back, so that read() goes on where it was.
  LARGE_INTEGER position;
  const LARGE_INTEGER zero{};
  if (!::SetFilePointerEx(handle, zero, &position, FILE_CURRENT)) return {0, error_number(::GetLastError())};
  std::size_t done = 0;
  int error = 0;
  while (done < count) {
    OVERLAPPED at{};
    const std::uint64_t from = offset + done;
    at.Offset = static_cast<DWORD>(from & 0xFFFFFFFFu);
    at.OffsetHigh = static_cast<DWORD>(from >> 32);
    DWORD n = 0;
    const DWORD ask = static_cast<DWORD>(std::min(count - done, MAX_CALL));
    if (!::ReadFile(handle, buffer + done, ask, &n, &at)) {
      const DWORD code = ::GetLastError();
      if (code != ERROR_HANDLE_EOF) error = error_number(code);
      break;
    }
    if (n == 0) break;
    done += n;
  }
  if (!::SetFilePointerEx(handle, position, nullptr, FILE_BEGIN) && error == 0) {
    error = error_number(::GetLastError());
  }
  return {done, error};
}

IoResult WindowsFileSystem::read_stream(void* handle, std::uint8_t* buffer, std::size_t count) {
  // A pipe or the console delivers a stream in pieces; they are joined so
  // that only the end of the input gives fewer bytes than asked.
  const bool pipe = ::GetFileType(handle) == FILE_TYPE_PIPE;
  std::size_t done = 0;
  while (done < count) {
    if (pipe && !wait_for_pipe(handle)) return {done, EINTR};
    DWORD n = 0;
    const DWORD ask = static_cast<DWORD>(std::min(count - done, MAX_CALL));
    if (!::ReadFile(handle, buffer + done, ask, &n, nullptr)) {
      const DWORD code = ::GetLastError();
      // The writer of a pipe has left: the input has ended.
      if (code == ERROR_BROKEN_PIPE || code == ERROR_HANDLE_EOF) break;
      if (break_pending()) return {done, EINTR};
      return {done, error_number(code)};
    }
    // Ctrl-C ends a read of the console with nothing read.
    if (n == 0 && !pipe && break_pending()) return {done, EINTR};
    if (n == 0) break;
    done += n;
  }
  return {done, 0};
}

int WindowsFileSystem::close(FileHandle file) {
  if (file == STANDARD_INPUT) return 0;
  const HANDLE handle = handle_of(file);
  if (handle == INVALID_HANDLE_VALUE) return 9;
  handles_[static_cast<std::size_t>(file) - 1] = nullptr;
  if (file == output_.file) output_.open = false;
  return ::CloseHandle(handle) ? 0 : error_number(::GetLastError());
}

}  // namespace upgrade::host::windows

namespace upgrade::host {

std::unique_ptr<FileSystem> open_file_system() { return std::make_unique<windows::WindowsFileSystem>(); }

}  // namespace upgrade::host
