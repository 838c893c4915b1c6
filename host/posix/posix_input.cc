// The input: opened by its name as written or as found, read in order (a
// stream's pieces joined, a break ending the wait for them) or at offsets.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>

#include "host/break_flag.h"
#include "host/lookup/name_match.h"
#include "host/posix/posix_file_system.h"
#include "host/posix/posix_folders.h"
#include "host/posix/system_calls.h"

namespace upgrade::host {
namespace {

// Waits until `file` has bytes to read or has ended; false when a break ends
// the wait, or came before it while no bytes were there. Bytes that are
// there are read whatever the break flag says: a break then waits for the
// conversion to finish, as with a regular file. SIGINT stays blocked until
// the wait unblocks it atomically, so that a break just before the wait is
// not lost.
bool wait_for_bytes(int file) {
  sigset_t interrupt, before;
  sigemptyset(&interrupt);
  sigaddset(&interrupt, SIGINT);
  ::sigprocmask(SIG_BLOCK, &interrupt, &before);
  sigset_t waiting = before;
  sigdelset(&waiting, SIGINT);
  const timespec at_once{0, 0};
  bool broken = false;
  for (const timespec* timeout = &at_once;; timeout = nullptr) {
    const int ready = system::wait_readable(file, timeout, timeout == nullptr ? &waiting : nullptr);
    if (ready > 0) break;
    if (ready < 0 && errno != EINTR) break;  // the read reports it
    if (break_pending()) {
      broken = true;
      break;
    }
  }
  ::sigprocmask(SIG_SETMASK, &before, nullptr);
  return !broken;
}

}  // namespace

PosixFileSystem::PosixFileSystem(Folders& folders) : folders_(folders, folder_), listings_(folders_) {}

std::optional<FileHandle> PosixFileSystem::open_input(const FileName& name) {
  // A new file's run: the last one's output folder stays open for the next
  // output made there, once its path is found to lead there still.
  folder_.current = false;
  folder_.info_current = false;
  input_ = -1;
  int fd = STDIN_FILENO;
  std::string path;
  if (!name.bytes.empty()) {
    // A FIFO with no writer, or a slow device, holds the open until a break.
    const auto open_path = [](const std::string& at) {
      int file;
      do {
        if (break_pending()) return -1;
        file = ::open(at.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
      } while (file < 0 && errno == EINTR);
      return file;
    };
    // The name as written is the file whenever it is there, as the lookup's
    // first step would find it: opened at once, it needs no lookup.
    path = host_form(name.kind == NameKind::TYPED ? NameKind::TYPED : NameKind::HOST, name.bytes);
    fd = open_path(path);
    if (fd < 0 && (errno == ENOENT || errno == ENOTDIR) && !break_pending()) {
      auto found = to_host_path(name, listings_);
      if (!found) return std::nullopt;
      path = std::move(*found);
      fd = open_path(path);
    }
    if (fd < 0) return std::nullopt;
  }
  struct stat info;
  const bool known = ::fstat(fd, &info) == 0;
  if (!name.bytes.empty() && (!known || S_ISDIR(info.st_mode))) {
    ::close(fd);
    return std::nullopt;
  }
  if (!known || !S_ISREG(info.st_mode)) {
    stream_input_ = fd;
  } else {
    regular_input_ = fd;
    regular_input_size_ = static_cast<std::uint64_t>(info.st_size);
  }
  if (known) {
    input_ = fd;
    input_info_ = info;
  }
  input_name_ = name;
  input_path_ = std::move(path);
  return fd;
}

FileName PosixFileSystem::found_name(const FileName& name) {
  // The input just opened is not looked up again.
  if (!name.bytes.empty() && name.kind == input_name_.kind && name.bytes == input_name_.bytes &&
      !input_path_.empty()) {
    return {NameKind::HOST, input_path_};
  }
  const auto path = to_host_path(name, listings_);
  if (!path) return name;
  return {NameKind::HOST, *path};
}

bool PosixFileSystem::is_directory(const FileName& name) {
  const auto path = to_host_path(name, listings_);
  struct stat info;
  return path && ::stat(path->c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

IoResult PosixFileSystem::read(FileHandle file, std::uint8_t* buffer, std::size_t count) {
  // A pipe or a terminal delivers a stream in pieces; they are joined so that
  // only the end of the input gives fewer bytes than asked. For a regular
  // file a short read is the end already.
  std::size_t done = 0;
  while (done < count) {
    if (file == stream_input_ && !wait_for_bytes(file)) return {done, EINTR};
    const ssize_t n = ::read(file, buffer + done, count - done);
    if (n < 0) {
      if (errno != EINTR) return {done, errno};
      if (break_pending()) return {done, EINTR};
      continue;
    }
    if (n == 0) break;
    done += static_cast<std::size_t>(n);
    if (done == count || file == stream_input_) continue;
    // A regular file ends where a read comes short; the input's kind is
    // known from its open.
    struct stat info;
    if (file == input_ || (::fstat(file, &info) == 0 && S_ISREG(info.st_mode))) break;
  }
  return {done, 0};
}

bool PosixFileSystem::can_wait(FileHandle file) {
  if (file == regular_input_) return false;
  if (file == stream_input_) return true;
  if (file == output_.file) return !output_.regular;
  struct stat info;
  return ::fstat(file, &info) != 0 || !S_ISREG(info.st_mode);
}

std::optional<std::uint64_t> PosixFileSystem::size(FileHandle file) {
  if (file == regular_input_) return regular_input_size_;
  struct stat info;
  if (::fstat(file, &info) != 0 || !S_ISREG(info.st_mode)) return std::nullopt;
  return static_cast<std::uint64_t>(info.st_size);
}

IoResult PosixFileSystem::read_at(FileHandle file, std::uint64_t offset, std::uint8_t* buffer,
                                  std::size_t count) {
  std::size_t done = 0;
  while (done < count) {
    const ssize_t n = ::pread(file, buffer + done, count - done, static_cast<off_t>(offset + done));
    if (n < 0) {
      if (errno == EINTR) continue;
      return {done, errno};
    }
    if (n == 0) break;
    done += static_cast<std::size_t>(n);
  }
  return {done, 0};
}

int PosixFileSystem::close(FileHandle file) {
  if (file == stream_input_) stream_input_ = -1;
  if (file == regular_input_) regular_input_ = -1;
  if (file == input_) input_ = -1;
  if (file == STDIN_FILENO) return 0;
  if (file == output_.file && output_.unnamed) {
    // Kept open for its link; what closing it reports (a file system that
    // stores the writes only now) comes from closing a second descriptor.
    if (!output_.open) return 0;
    output_.open = false;
    if (!folder_.close_reports) return 0;
    const int probe = ::fcntl(file, F_DUPFD_CLOEXEC, 0);
    if (probe < 0) return errno;
    return ::close(probe) == 0 || errno == EINTR ? 0 : errno;
  }
  if (file == output_.file) {
    output_.open = false;
    // Its identity for the commit, from the file itself.
    struct stat made;
    closed_output_.reset();
    if (!output_.in_place && ::fstat(file, &made) == 0) closed_output_ = file_identity(made);
  }
  // Linux releases the descriptor even when close is interrupted.
  return ::close(file) == 0 || errno == EINTR ? 0 : errno;
}

std::unique_ptr<FileSystem> open_file_system() { return std::make_unique<PosixFileSystem>(); }

}  // namespace upgrade::host
