#include "host/posix/posix_file_system.h"

#include <fcntl.h>
#include <limits.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <string>

#include "host/break_flag.h"
#include "host/host_path.h"
#include "host/posix/posix_folders.h"
#include "host/temporary_output.h"

namespace upgrade::host {
namespace {

// Every signal that can be held stays pending while the temporary output is
// made, renamed or removed, so that a fatal-signal handler finds it noted
// exactly while it exists.
class SignalsHeld {
 public:
  SignalsHeld() {
    sigset_t all;
    sigfillset(&all);
    ::sigprocmask(SIG_BLOCK, &all, &before_);
  }
  ~SignalsHeld() { ::sigprocmask(SIG_SETMASK, &before_, nullptr); }
  SignalsHeld(const SignalsHeld&) = delete;
  SignalsHeld& operator=(const SignalsHeld&) = delete;

 private:
  sigset_t before_;
};

// Waits until `file` has bytes to read or has ended; false when a break ends
// the wait, or came before it while no bytes were there. Bytes that are
// there are read whatever the break flag says: a break then waits for the
// conversion to finish, as with a regular file. SIGINT stays blocked until
// ppoll unblocks it atomically, so that a break just before the wait is not
// lost.
bool wait_for_bytes(int file) {
  sigset_t interrupt, before;
  sigemptyset(&interrupt);
  sigaddset(&interrupt, SIGINT);
  ::sigprocmask(SIG_BLOCK, &interrupt, &before);
  sigset_t waiting = before;
  sigdelset(&waiting, SIGINT);
  pollfd request{file, POLLIN, 0};
  const timespec at_once{0, 0};
  bool broken = false;
  for (const timespec* timeout = &at_once;; timeout = nullptr) {
    const int ready = ::ppoll(&request, 1, timeout, timeout == nullptr ? &waiting : nullptr);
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

// The directory part of a host path, and its last component.
struct PathParts {
  std::string directory;
  std::string name;
};

PathParts split_path(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return {".", path};
  return {slash == 0 ? "/" : path.substr(0, slash), path.substr(slash + 1)};
}

// ".NAME.xxxxxx" beside the output NAME, the name cut so that the whole fits
// a directory entry. The letters only keep the runs of different processes
// apart; the file is created exclusively all the same.
std::string temporary_name(const std::string& name) {
  static std::uint64_t state = 0;
  timespec now{};
  ::clock_gettime(CLOCK_REALTIME, &now);
  state += 0x9E3779B97F4A7C15u ^ static_cast<std::uint64_t>(now.tv_nsec) ^
           (static_cast<std::uint64_t>(::getpid()) << 32);
  std::uint64_t bits = state;  // splitmix64
  bits = (bits ^ (bits >> 30)) * 0xBF58476D1CE4E5B9u;
  bits = (bits ^ (bits >> 27)) * 0x94D049BB133111EBu;
  bits ^= bits >> 31;
  constexpr char LETTERS[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  constexpr std::size_t SUFFIX = 6;
  std::string temporary(1, '.');
  temporary.append(name, 0, NAME_MAX - SUFFIX - 2);
  temporary += '.';
  for (std::size_t i = 0; i < SUFFIX; ++i, bits /= 62) temporary += LETTERS[bits % 62];
  return temporary;
}

// In a directory with the sticky bit (such as /tmp) only the owner of a
// file, or of the directory, may replace it.
bool sticky_directory_keeps(const struct stat& directory, const struct stat& file) {
  const uid_t me = ::geteuid();
  return (directory.st_mode & S_ISVTX) != 0 && me != 0 && file.st_uid != me && directory.st_uid != me;
}

constexpr int TEMPORARY_ATTEMPTS = 100;

}  // namespace

PosixFileSystem::PosixFileSystem() : listings_(host_folders()) {}

PosixFileSystem::~PosixFileSystem() {
  if (output_.file >= 0) abandon_output(output_.file);
}

std::optional<FileHandle> PosixFileSystem::open_input(const FileName& name) {
  int fd = STDIN_FILENO;
  if (!name.bytes.empty()) {
    const auto path = to_host_path(name, listings_);
    if (!path) return std::nullopt;
    // A FIFO with no writer, or a slow device, holds the open until a break.
    do {
      if (break_pending()) return std::nullopt;
      fd = ::open(path->c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
    } while (fd < 0 && errno == EINTR);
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
  return fd;
}

FileName PosixFileSystem::found_name(const FileName& name) {
  const auto path = to_host_path(name, listings_);
  if (!path) return name;
  return {NameKind::HOST, *path};
}

std::optional<FileHandle> PosixFileSystem::create_output(const FileName& name) {
  const auto path = to_host_path(name, listings_);
  if (!path) return std::nullopt;
  struct stat existing;
  const bool exists = ::lstat(path->c_str(), &existing) == 0;
  const bool regular = exists && S_ISREG(existing.st_mode);
  // A file that nobody may write counts as read-only, also for root, who could
  // write it anyway: the user marked it so. One that this user may not write
  // is not replaced either.
  if (regular && ((existing.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0 ||
                  ::faccessat(AT_FDCWD, path->c_str(), W_OK, AT_EACCESS) != 0)) {
    return std::nullopt;
  }
  if (!exists || regular || S_ISLNK(existing.st_mode)) {
    if (const auto file = create_temporary(*path, exists ? &existing : nullptr)) return file;
    // A link is never followed; a regular file the directory keeps is
    // written in place.
    if (!regular) return std::nullopt;
  }
  return open_in_place(*path);
}

std::optional<FileHandle> PosixFileSystem::create_temporary(const std::string& path,
                                                            const struct stat* existing) {
  const PathParts parts = split_path(path);
  const int directory = ::open(parts.directory.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (directory < 0) return std::nullopt;
  struct stat place;
  if (existing != nullptr && (::fstat(directory, &place) != 0 || sticky_directory_keeps(place, *existing))) {
    ::close(directory);
    return std::nullopt;
  }
  // A new file gets the permission bits any new file gets here; one that
  // replaces a regular file gets that file's bits and, as far as allowed,
  // its owner and group.
  const bool replaces_file = existing != nullptr && S_ISREG(existing->st_mode);
  for (int attempt = 0; attempt < TEMPORARY_ATTEMPTS; ++attempt) {
    const std::string temporary = temporary_name(parts.name);
    int fd;
    int error = 0;
    {
      SignalsHeld held;
      fd = ::openat(directory, temporary.c_str(),
                    O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY,
                    replaces_file ? 0600 : 0666);
      if (fd >= 0) hold_temporary_output(directory, temporary.c_str());
      if (fd < 0) error = errno;
    }
    if (fd < 0) {
      if (error == EEXIST || error == EINTR) continue;
      break;
    }
    struct stat made;
    if (replaces_file && ::fstat(fd, &made) == 0) {
      if (made.st_uid != existing->st_uid || made.st_gid != existing->st_gid) {
        if (::fchown(fd, existing->st_uid, existing->st_gid) != 0) {
          // Not allowed: the new file keeps this user as its owner.
        }
      }
      ::fchmod(fd, existing->st_mode & 0777);
    }
    output_ = {fd, true, directory, temporary, parts.name};
    return fd;
  }
  ::close(directory);
  return std::nullopt;
}

std::optional<FileHandle> PosixFileSystem::open_in_place(const std::string& path) {
  // Opened without waiting: a named pipe that nobody reads would otherwise
  // hold the run before its first write, with no word to the user; it is
  // refused instead. The writes themselves wait as usual. A link put in
  // the name's place meanwhile is not followed.
  int fd;
  do {
    fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOCTTY | O_NONBLOCK | O_NOFOLLOW,
                0666);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return std::nullopt;
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
    ::close(fd);
    return std::nullopt;
  }
  output_ = {fd, true, -1, {}, {}};
  return fd;
}

int PosixFileSystem::commit_output(FileHandle output) {
  if (output != output_.file) return 0;
  if (output_.open) {
    if (const int error = close(output); error != 0) return error;
  }
  if (output_.directory >= 0) {
    {
      SignalsHeld held;
      const int at = output_.directory;
      if (::renameat(at, output_.temporary.c_str(), at, output_.name.c_str()) != 0) {
        return errno;  // abandon_output removes the temporary file
      }
      release_temporary_output();
    }
    // Later names of the run find the new file.
    if (const auto folder = folder_identity(output_.directory)) listings_.add(*folder, output_.name);
    ::close(output_.directory);
  }
  output_ = {};
  return 0;
}

void PosixFileSystem::abandon_output(FileHandle output) {
  if (output != output_.file) return;
  if (output_.open) ::close(output_.file);
  if (output_.directory >= 0) {
    {
      SignalsHeld held;
      ::unlinkat(output_.directory, output_.temporary.c_str(), 0);
      release_temporary_output();
    }
    ::close(output_.directory);
  }
  output_ = {};
}

bool PosixFileSystem::names_open_file(const FileName& name, FileHandle input) {
  const auto path = to_host_path(name, listings_);
  if (!path) return false;
  struct stat named, open;
  if (::stat(path->c_str(), &named) != 0 || ::fstat(input, &open) != 0) return false;
  return named.st_dev == open.st_dev && named.st_ino == open.st_ino;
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
    struct stat info;
    if (done < count && ::fstat(file, &info) == 0 && S_ISREG(info.st_mode)) break;
  }
  return {done, 0};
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

IoResult PosixFileSystem::write(FileHandle file, const std::uint8_t* buffer, std::size_t count) {
  // A block goes to the file whole or not at all: a disk that fills or a file
  // size limit stores part of it and refuses the rest, and that part is cut
  // off again, so that a failed run leaves only the full blocks written
  // before. A file that cannot be cut (a pipe, a device) keeps what it took.
  std::size_t done = 0;
  while (done < count) {
    const ssize_t n = ::write(file, buffer + done, count - done);
    if (n > 0) {
      done += static_cast<std::size_t>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    const int error = n < 0 ? errno : ENOSPC;
    // Where this block began, asked only here: a seek per block would cost
    // the copy a system call per block.
    const off_t now = done > 0 ? ::lseek(file, 0, SEEK_CUR) : -1;
    const off_t start = now >= 0 ? now - static_cast<off_t>(done) : -1;
    if (done > 0 && start >= 0 && ::ftruncate(file, start) == 0) {
      ::lseek(file, start, SEEK_SET);
      return {0, error};
    }
    // Nothing stored, or what was stored cannot be taken back: the caller
    // sees the count and, on its next call, the error again.
    return done > 0 ? IoResult{done, 0} : IoResult{0, error};
  }
  return {done, 0};
}

int PosixFileSystem::close(FileHandle file) {
  if (file == stream_input_) stream_input_ = -1;
  if (file == regular_input_) regular_input_ = -1;
  if (file == STDIN_FILENO) return 0;
  if (file == output_.file) output_.open = false;
  // Linux releases the descriptor even when close is interrupted.
  return ::close(file) == 0 || errno == EINTR ? 0 : errno;
}

std::unique_ptr<FileSystem> open_file_system() { return std::make_unique<PosixFileSystem>(); }

}  // namespace upgrade::host
