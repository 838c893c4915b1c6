// The output: its name looked up once, its folder held against renaming
// from then until the commit, the new file written under a temporary name
// beside it and put in its place at the commit (ReplaceFileW); or, where the
// folder takes no new file, the old one written in place.
#include <windows.h>

#include <algorithm>
#include <string>

#include "host/temporary_output.h"
#include "host/windows/error_numbers.h"
#include "host/windows/path_syntax.h"
#include "host/windows/temporary_output.h"
#include "host/windows/wide_text.h"
#include "host/windows/windows_file_system.h"
#include "host/windows/windows_folders.h"

namespace upgrade::host::windows {
namespace {

// The identity of the file open as `handle`; nothing when it cannot be asked.
std::optional<FileIdentity> identity_of(HANDLE handle) {
  BY_HANDLE_FILE_INFORMATION info;
  if (!::GetFileInformationByHandle(handle, &info)) return std::nullopt;
  return FileIdentity{info.dwVolumeSerialNumber,
                      (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow};
}

// The identity of the file `path` names, a link followed.
std::optional<FileIdentity> identity_at(const std::wstring& path) {
  // Opened for its attributes only, also when others hold it open.
  const HANDLE named = ::CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                     nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (named == INVALID_HANDLE_VALUE) return std::nullopt;
  const auto identity = identity_of(named);
  ::CloseHandle(named);
  return identity;
}

// The stamp of what `path` holds itself, a link not followed.
std::optional<NameStamp> stamp_at(const std::wstring& path) {
  const HANDLE named =
      ::CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                    OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (named == INVALID_HANDLE_VALUE) return std::nullopt;
  std::optional<NameStamp> stamp;
  FILE_BASIC_INFO basic;
  if (const auto identity = identity_of(named);
      identity && ::GetFileInformationByHandleEx(named, FileBasicInfo, &basic, sizeof basic)) {
    stamp = NameStamp{*identity, basic.ChangeTime.QuadPart};
  }
  ::CloseHandle(named);
  return stamp;
}

NameHolds holds_of(DWORD attributes) {
  if (attributes == INVALID_FILE_ATTRIBUTES) return NameHolds::NOTHING;
  if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) return NameHolds::LINK;
  if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return NameHolds::OTHER;
  return NameHolds::REGULAR_FILE;
}

}  // namespace

OutputName WindowsFileSystem::find_output(const FileName& name, FileHandle input) {
  OutputName output;
  const auto found = to_host_path(name, listings_);
  if (!found) return output;
  output.path = *found;
  const auto path = file_path({NameKind::FOUND, *found});
  if (!path) return output;
  hold_folder_of(*path);
  const DWORD attributes = ::GetFileAttributesW(path->c_str());
  output.holds = holds_of(attributes);
  output.seen.mode = attributes;
  output.identity = identity_at(*path);
  output.stamp = stamp_at(*path);
  output.is_input = output.identity && identity_of(handle_of(input)) == output.identity;
  return output;
}

IoResult WindowsFileSystem::read_existing_output(const OutputName& output, std::uint8_t* buffer,
                                                 std::size_t count) {
  if (output.holds != NameHolds::REGULAR_FILE) return {0, ENOENT};
  const auto path = file_path({NameKind::FOUND, output.path});
  if (!path) return {0, ENOENT};
  const HANDLE file =
      ::CreateFileW(path->c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (file == INVALID_HANDLE_VALUE) return {0, ENOENT};
  IoResult result;
  while (result.count < count) {
    DWORD n = 0;
    const DWORD ask = static_cast<DWORD>(std::min<std::size_t>(count - result.count, 1u << 20));
    if (!::ReadFile(file, buffer + result.count, ask, &n, nullptr)) {
      result.error = EIO;
      break;
    }
    if (n == 0) break;
    result.count += n;
  }
  ::CloseHandle(file);
  return result;
}

bool WindowsFileSystem::create_output(OutputName& output) {
  const auto path = file_path({NameKind::FOUND, output.path});
  if (!path) return false;
  const DWORD attributes = output.seen.mode;
  const bool exists = output.holds != NameHolds::NOTHING;
  // A read-only file stays as it is: the user marked it so.
  if (exists && (attributes & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DIRECTORY)) != 0) return false;
  if (auto temporary = create_temporary_beside(*path)) {
    hold_temporary_output(temporary->path);
    const FileHandle file = add(temporary->handle);
    output_ = {file, true, std::move(temporary->path), *path};
    output.file = file;
    return true;
  }
  if (!exists) return false;
  // The folder takes no new file, but the file may be written: in place.
  const HANDLE handle = ::CreateFileW(path->c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                                      TRUNCATE_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return false;
  if (::GetFileType(handle) != FILE_TYPE_DISK) {
    ::CloseHandle(handle);
    return false;
  }
  const FileHandle file = add(handle);
  output_ = {file, true, {}, *path};
  output.file = file;
  return true;
}

int WindowsFileSystem::commit_output(OutputName& output) {
  if (output.file < 0 || output.file != output_.file) return 0;
  if (output_.open) {
    if (const int error = close(output_.file); error != 0) return error;
  }
  if (!output_.temporary.empty()) {
    const std::string target = wide_to_utf8(output_.target);
    if (const int error = replace_with(output_.temporary, output_.target); error != 0) {
      return error;  // abandon_output removes the temporary file
    }
    release_temporary_output();
    // Later names of the run find the new file.
    if (const auto folder = state_of_folder_holding(target))
      listings_.add(folder->identity, target.substr(last_component_at(target)));
  }
  output.identity = identity_at(output_.target);
  output.stamp = stamp_at(output_.target);
  output_ = {};
  output.file = -1;
  release_folder();
  return 0;
}

void WindowsFileSystem::abandon_output(OutputName& output) {
  if (output.file < 0 || output.file != output_.file) return;
  abandon_made();
  output.file = -1;
}

void WindowsFileSystem::abandon_made() {
  if (output_.file < 0) return;
  if (output_.open) close(output_.file);
  if (!output_.temporary.empty()) {
    ::DeleteFileW(output_.temporary.c_str());
    release_temporary_output();
  }
  output_ = {};
  release_folder();
}

void WindowsFileSystem::hold_folder_of(const std::wstring& path) {
  release_folder();
  const std::size_t at = last_component_at(path);
  std::wstring folder = L".";
  if (at > 0 && path[at - 1] == L':') {
    folder = path.substr(0, at);  // "C:X.DBF": the current folder of that drive
  } else if (at > 0) {
    // "C:\X.DBF" and "\X.DBF" are in a root, which keeps its separator.
    const bool root = at == 1 || (at == 3 && path[1] == L':');
    folder = path.substr(0, root ? at : at - 1);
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

IoResult WindowsFileSystem::write_at(FileHandle file, std::uint64_t offset, const std::uint8_t* buffer,
                                     std::size_t count) {
  const HANDLE handle = handle_of(file);
  if (::GetFileType(handle) != FILE_TYPE_DISK) return {0, ESPIPE};
  // The position write() goes on from is kept: an OVERLAPPED offset moves it.
  LARGE_INTEGER zero{}, position{};
  if (!::SetFilePointerEx(handle, zero, &position, FILE_CURRENT)) return {0, error_number(::GetLastError())};
  std::size_t done = 0;
  int error = 0;
  while (done < count) {
    OVERLAPPED at{};
    at.Offset = static_cast<DWORD>((offset + done) & 0xFFFFFFFF);
    at.OffsetHigh = static_cast<DWORD>((offset + done) >> 32);
    DWORD n = 0;
    const DWORD ask = static_cast<DWORD>(std::min(count - done, MAX_CALL));
    if (!::WriteFile(handle, buffer + done, ask, &n, &at)) {
      error = error_number(::GetLastError());
      break;
    }
    if (n == 0) {
      error = 28;  // no space
      break;
    }
    done += n;
  }
  ::SetFilePointerEx(handle, position, nullptr, FILE_BEGIN);
  return {done, error};
}

int WindowsFileSystem::set_size(FileHandle file, std::uint64_t size) {
  const HANDLE handle = handle_of(file);
  if (::GetFileType(handle) != FILE_TYPE_DISK) return EINVAL;
  LARGE_INTEGER position{}, end{};
  end.QuadPart = static_cast<LONGLONG>(size);
  const LARGE_INTEGER zero{};
  if (!::SetFilePointerEx(handle, zero, &position, FILE_CURRENT)) return error_number(::GetLastError());
  int error = 0;
  if (!::SetFilePointerEx(handle, end, nullptr, FILE_BEGIN) || !::SetEndOfFile(handle)) {
    error = error_number(::GetLastError());
  }
  ::SetFilePointerEx(handle, position, nullptr, FILE_BEGIN);
  return error;
}
}  // namespace upgrade::host::windows
