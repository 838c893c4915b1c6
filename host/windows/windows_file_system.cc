#include "host/windows/windows_file_system.h"

#include <windows.h>

#include <algorithm>
#include <cerrno>
#include <string>

#include "host/break_flag.h"
#include "host/lookup/host_path.h"
#include "host/temporary_output.h"
#include "host/windows/console_control.h"
#include "host/windows/device_names.h"
#include "host/windows/error_numbers.h"
#include "host/windows/temporary_output.h"
#include "host/windows/wide_text.h"
#include "host/windows/windows_folders.h"

namespace upgrade::host::windows {
namespace {

constexpr FileHandle STANDARD_INPUT = 0;
// ReadFile and WriteFile take at most a DWORD's worth at a time.
constexpr std::size_t MAX_CALL = 1u << 30;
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

WindowsFileSystem::WindowsFileSystem() : listings_(host_folders()) {}

std::optional<std::wstring> WindowsFileSystem::file_path(const FileName& name) {
  const auto path = to_host_path(name, listings_);
  if (!path || names_device(*path)) return std::nullopt;
  return utf8_to_wide(*path);
}

WindowsFileSystem::~WindowsFileSystem() {
  if (output_.file >= 0) abandon_output(output_.file);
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

std::optional<FileHandle> WindowsFileSystem::create_output(const FileName& name) {
  const auto path = file_path(name);
  if (!path) return std::nullopt;
  const DWORD attributes = ::GetFileAttributesW(path->c_str());
  const bool exists = attributes != INVALID_FILE_ATTRIBUTES;
  // A read-only file stays as it is: the user marked it so.
  if (exists && (attributes & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DIRECTORY)) != 0) return std::nullopt;
  if (auto temporary = create_temporary_beside(*path)) {
    hold_temporary_output(temporary->path);
    const FileHandle file = add(temporary->handle);
    output_ = {file, true, std::move(temporary->path), *path};
    return file;
  }
  if (!exists) return std::nullopt;
  // The folder takes no new file, but the file may be written: in place.
  const HANDLE handle = ::CreateFileW(path->c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                                      TRUNCATE_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return std::nullopt;
  if (::GetFileType(handle) != FILE_TYPE_DISK) {
    ::CloseHandle(handle);
    return std::nullopt;
  }
  const FileHandle file = add(handle);
  output_ = {file, true, {}, *path};
  return file;
}

int WindowsFileSystem::commit_output(FileHandle output) {
  if (output != output_.file) return 0;
  if (output_.open) {
    if (const int error = close(output); error != 0) return error;
  }
  if (!output_.temporary.empty()) {
    const std::string target = wide_to_utf8(output_.target);
    if (const int error = replace_with(output_.temporary, output_.target); error != 0) {
      return error;  // abandon_output removes the temporary file
    }
    release_temporary_output();
    // Later names of the run find the new file.
    if (const auto folder = state_of_folder_holding(target))
      listings_.add(folder->identity, target.substr(target.find_last_of("\\/:") + 1));
  }
  output_ = {};
  release_folder();
  return 0;
}

void WindowsFileSystem::abandon_output(FileHandle output) {
  if (output != output_.file) return;
  if (output_.open) close(output);
  if (!output_.temporary.empty()) {
    ::DeleteFileW(output_.temporary.c_str());
    release_temporary_output();
  }
  output_ = {};
  release_folder();
}

void WindowsFileSystem::hold_folder_of(const std::wstring& path) {
  release_folder();
  const std::size_t separator = path.find_last_of(L"\\/");
  std::wstring folder = L".";
  if (separator != std::wstring::npos) {
    // "C:\X.DBF" and "\X.DBF" are in a root, which keeps its separator.
    const bool root = separator == 0 || (separator == 2 && path[1] == L':');
    folder = path.substr(0, root ? separator + 1 : separator);
  } else if (path.size() >= 2 && path[1] == L':') {
    folder = path.substr(0, 2);  // "C:X.DBF": the current folder of that drive
  }
  // Opened for listing: an open for attributes alone takes no part in the
  // sharing checks that keep others from renaming the folder.
  const HANDLE handle = ::CreateFileW(folder.c_str(), FILE_LIST_DIRECTORY, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                      nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle != INVALID_HANDLE_VALUE) held_folder_ = handle;
}

void WindowsFileSystem::release_folder() {
  if (held_folder_ != nullptr) ::CloseHandle(held_folder_);
  held_folder_ = nullptr;
}

bool WindowsFileSystem::names_open_file(const FileName& name, FileHandle input) {
  const auto path = file_path(name);
  if (!path) return false;
  hold_folder_of(*path);
  // Opened for its attributes only, also when others hold it open.
  const HANDLE named = ::CreateFileW(path->c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                     nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (named == INVALID_HANDLE_VALUE) return false;
  BY_HANDLE_FILE_INFORMATION a, b;
  const bool known =
      ::GetFileInformationByHandle(named, &a) && ::GetFileInformationByHandle(handle_of(input), &b);
  ::CloseHandle(named);
  return known && a.dwVolumeSerialNumber == b.dwVolumeSerialNumber && a.nFileIndexHigh == b.nFileIndexHigh &&
         a.nFileIndexLow == b.nFileIndexLow;
}

bool WindowsFileSystem::is_directory(const FileName& name) {
  const auto path = file_path(name);
  if (!path) return false;
  const DWORD attributes = ::GetFileAttributesW(path->c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

std::optional<FileIdentity> WindowsFileSystem::identity(const FileName& name) {
  const auto path = file_path(name);
  if (!path) return std::nullopt;
  const HANDLE named = ::CreateFileW(path->c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                     nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (named == INVALID_HANDLE_VALUE) return std::nullopt;
  BY_HANDLE_FILE_INFORMATION info;
  const bool known = ::GetFileInformationByHandle(named, &info);
  ::CloseHandle(named);
  if (!known) return std::nullopt;
  return FileIdentity{info.dwVolumeSerialNumber,
                      (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow};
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

IoResult WindowsFileSystem::write(FileHandle file, const std::uint8_t* buffer, std::size_t count) {
  const HANDLE handle = handle_of(file);
  // A block goes to the file whole or not at all, as on POSIX: a part that a
  // full disk took is cut off again.
  std::size_t done = 0;
  while (done < count) {
    DWORD n = 0;
    const DWORD ask = static_cast<DWORD>(std::min(count - done, MAX_CALL));
    const BOOL ok = ::WriteFile(handle, buffer + done, ask, &n, nullptr);
    if (ok && n > 0) {
      done += n;
      continue;
    }
    const int error = ok ? 28 : error_number(::GetLastError());
    LARGE_INTEGER back;
    back.QuadPart = -static_cast<LONGLONG>(done);
    if (done > 0 && ::SetFilePointerEx(handle, back, nullptr, FILE_CURRENT) && ::SetEndOfFile(handle)) {
      return {0, error};
    }
    return done > 0 ? IoResult{done, 0} : IoResult{0, error};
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
