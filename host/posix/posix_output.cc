// The output: its name looked up once through its folder, the new file made
// without a name where the system can (else under a temporary name beside
// its own), and its link or rename at the commit; or the file written in
// place.
#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <optional>
#include <string>

#include "host/posix/kept_attributes.h"
#include "host/posix/path_syntax.h"
#include "host/posix/posix_file_system.h"
#include "host/posix/posix_folders.h"
#include "host/posix/system_calls.h"
#include "host/temporary_output.h"

namespace upgrade::host {
namespace {

// Every signal that can be held stays pending while the temporary output is
// made and noted, so that a fatal-signal handler never removes a file of
// that name that another process made. Its rename and removal need no such
// guard: a handler that comes after them removes a name that is gone.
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

// ".NAME.xxxxxx" beside the output NAME, the name cut so that the whole fits
// a directory entry. The letters only keep the runs of different processes
// apart; the file is created exclusively all the same.
std::string temporary_name(const std::string& name) {
  static std::uint64_t state = 0;
  timespec now{};
  ::clock_gettime(CLOCK_REALTIME, &now);
  static const std::uint64_t process = static_cast<std::uint64_t>(::getpid()) << 32;
  state += 0x9E3779B97F4A7C15u ^ static_cast<std::uint64_t>(now.tv_nsec) ^ process;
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

constexpr int TEMPORARY_ATTEMPTS = 100;

// What make_temporary made: the result of the call that made it and its
// name, or -1 and the error number.
struct Temporary {
  int result;
  int error;
  std::string name;
};

// Makes something under a new temporary name beside the output `name` in the
// directory `at`: `make(temporary)` gives 0 or more, or -1 with errno set. It
// runs with the fatal signals held, and a name made is noted for their
// handlers at once; a name taken meanwhile (or an interrupted call) is tried
// again with another.
template <typename Make>
Temporary make_temporary(int at, const std::string& name, Make make) {
  for (int attempt = 0; attempt < TEMPORARY_ATTEMPTS; ++attempt) {
    std::string temporary = temporary_name(name);
    int result;
    int error = 0;
    {
      SignalsHeld held;
      result = make(temporary.c_str());
      if (result >= 0) {
        hold_temporary_output(at, temporary.c_str());
      } else {
        error = errno;
      }
    }
    if (result >= 0) return {result, 0, std::move(temporary)};
    if (error != EEXIST && error != EINTR) return {-1, error, {}};
  }
  return {-1, EEXIST, {}};
}

NameStamp stamp_of(const struct stat& info) {
  return {file_identity(info),
          static_cast<std::int64_t>(info.st_ctim.tv_sec) * 1000000000 + info.st_ctim.tv_nsec};
}

NameHolds holds_of(const struct stat& info) {
  if (S_ISREG(info.st_mode)) return NameHolds::REGULAR_FILE;
  if (S_ISLNK(info.st_mode)) return NameHolds::LINK;
  return NameHolds::OTHER;
}

}  // namespace

PosixFileSystem::~PosixFileSystem() {
  abandon_made();
  close_folder();
}

bool PosixFileSystem::open_folder(const std::string& directory) {
  if (folder_.fd >= 0 && folder_.path == directory) {
    if (folder_.current) return true;
    // Kept from an earlier file of the run. The current directory is the one
    // the process holds, whatever befalls its path: "." still leads to it.
    if (directory == ".") {
      folder_.current = true;
      return true;
    }
    // Another one is taken while its path leads to it still, with what the
    // folder is now (its owner and mode may have changed).
    struct stat now;
    if (::stat(directory.c_str(), &now) == 0 && now.st_dev == folder_.info.st_dev &&
        now.st_ino == folder_.info.st_ino) {
      folder_.info = now;
      folder_.current = true;
      folder_.info_current = true;
      return true;
    }
  }
  close_folder();
  const int fd = system::open_folder(directory.c_str());
  if (fd < 0) return false;
  if (::fstat(fd, &folder_.info) != 0) {
    ::close(fd);
    return false;
  }
  folder_.fd = fd;
  folder_.path = directory;
  folder_.current = true;
  folder_.info_current = true;
  folder_.close_reports = system::close_reports_errors(fd);
  return true;
}

void PosixFileSystem::close_folder() {
  if (folder_.fd >= 0) ::close(folder_.fd);
  folder_ = {};
}

OutputName PosixFileSystem::find_output(const FileName& name, FileHandle input) {
  OutputName output;
  // The output's name, in the folder of a found path: the folder is opened
  // first (or the one kept found the same), so that the name is asked for
  // through it and what it holds is taken from that answer.
  if (name.kind == NameKind::BESIDE && !name.bytes.empty()) open_folder(split_path(name.bytes).directory);
  FoldersSeen::Answer answer;
  folders_.note_answers_in(&answer);
  const auto path = to_host_path(name, listings_);
  folders_.note_answers_in(nullptr);
  if (!path) return output;
  output.path = *path;
  const PathParts parts = split_path(*path);
  struct stat info;
  if (!open_folder(parts.directory)) {
    // It cannot be made there; what the name names is all there is to tell.
    if (::stat(path->c_str(), &info) == 0) output.identity = file_identity(info);
    return output;
  }
  if (answer.asked && answer.name == parts.name) {
    // The lookup of the name has just asked through this folder.
    if (!answer.there) return output;
    info = answer.info;
  } else if (::fstatat(folder_.fd, parts.name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) {
    return output;
  }
  output.holds = holds_of(info);
  output.stamp = stamp_of(info);
  output.seen = {static_cast<std::uint32_t>(info.st_mode), static_cast<std::uint32_t>(info.st_uid),
                 static_cast<std::uint32_t>(info.st_gid)};
  // Only a link is followed to what it names.
  if (output.holds == NameHolds::LINK && ::fstatat(folder_.fd, parts.name.c_str(), &info, 0) != 0) {
    return output;
  }
  output.identity = file_identity(info);
  struct stat open = input_info_;
  output.is_input = (input == input_ || ::fstat(input, &open) == 0) && file_identity(open) == output.identity;
  return output;
}

IoResult PosixFileSystem::read_existing_output(const OutputName& output, std::uint8_t* buffer,
                                               std::size_t count) {
  if (output.path.empty() || output.holds != NameHolds::REGULAR_FILE) return {0, ENOENT};
  const PathParts parts = split_path(output.path);
  if (!open_folder(parts.directory)) return {0, errno != 0 ? errno : ENOENT};
  // Not waiting on a FIFO put in the file's place, and never through a link.
  const int fd =
      ::openat(folder_.fd, parts.name.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK | O_NOFOLLOW);
  if (fd < 0) return {0, errno};
  struct stat info;
  IoResult result;
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    result.error = ENOENT;
  } else {
    // A regular file ends where a read comes short: one read, as a rule.
    while (result.count < count) {
      const ssize_t n =
          ::pread(fd, buffer + result.count, count - result.count, static_cast<off_t>(result.count));
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) result.error = errno;
      if (n <= 0) break;
      const bool short_read = static_cast<std::size_t>(n) < count - result.count;
      result.count += static_cast<std::size_t>(n);
      if (short_read) break;
    }
  }
  ::close(fd);
  return result;
}

bool PosixFileSystem::create_output(OutputName& output) {
  if (output.path.empty()) return false;
  const PathParts parts = split_path(output.path);
  if (!open_folder(parts.directory)) return false;
  const char* const base = parts.name.c_str();
  const bool exists = output.holds != NameHolds::NOTHING;
  const bool regular = output.holds == NameHolds::REGULAR_FILE;
  // A file that nobody may write counts as read-only, also for root, who could
  // write it anyway: the user marked it so. One that this user may not write
  // is not replaced either.
  if (regular && ((output.seen.mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0 ||
                  ::faccessat(folder_.fd, base, W_OK, AT_EACCESS) != 0)) {
    return false;
  }
  std::optional<FileHandle> file;
  if (!exists || regular || output.holds == NameHolds::LINK) {
    switch (create_temporary(parts.name, exists ? &output.seen : nullptr)) {
      case Made::CREATED:
        file = output_.file;
        break;
      case Made::NOT_PERMITTED:
        // A link is never followed; a regular file in a folder that takes no
        // new file from this user is written in place.
        if (regular) file = open_in_place(parts.name, true);
        break;
      case Made::FAILED:
        // No space, no inode, a quota, no descriptor, a read-only file system,
        // an ACL that cannot be kept: the old output stays as it is.
        break;
    }
  } else {
    file = open_in_place(parts.name, false);
  }
  if (!file) return false;
  output.file = *file;
  return true;
}

PosixFileSystem::Made PosixFileSystem::create_temporary(const std::string& name,
                                                        const OutputName::Seen* existing) {
  if (existing != nullptr) {
    // The folder as it is now: a kept one may have changed its mode or owner
    // (unless its path was just followed to it).
    if (!folder_.info_current) ::fstat(folder_.fd, &folder_.info);
    folder_.info_current = true;
    if (sticky_directory_keeps(folder_.info, *existing)) return Made::NOT_PERMITTED;
  }
  // A new file gets the permission bits any new file gets here; one that
  // replaces a regular file gets that file's, its owner and group as far as
  // allowed, and its attributes. Where it is made with that owner, group
  // and bits at once (the old file has no ACL), it needs no change after.
  const bool replaces_file = existing != nullptr && S_ISREG(existing->mode);
  std::optional<system::ExtendedAttributes> attributes;
  bool made_so = false;
  if (replaces_file) {
    attributes.emplace(folder_.fd, name.c_str());
    made_so = !attributes->has_acl() && made_as(folder_.info, *existing);
    if (made_so) {
      if (!folder_.default_acl) folder_.default_acl = system::may_have_default_acl(folder_.fd);
      made_so = !*folder_.default_acl;
    }
  }
  if (existing == nullptr) {
    // A new output: a file without a name, which the commit links in under
    // the output's name, and which nothing can leave behind. A system or a
    // file system that makes none gets a named one below.
    const int fd = system::open_unnamed(folder_.fd);
    if (fd >= 0) {
      output_ = {fd, true, false, true, true, {}, name};
      return Made::CREATED;
    }
  }
  Temporary made = make_temporary(folder_.fd, name, [&](const char* temporary) {
    return ::openat(folder_.fd, temporary, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY,
                    !replaces_file ? 0666
                    : made_so      ? static_cast<mode_t>(existing->mode & 0777)
                                   : 0600);
  });
  if (made.result < 0)
    return made.error == EACCES || made.error == EPERM ? Made::NOT_PERMITTED : Made::FAILED;
  const int fd = made.result;
  output_ = {fd, true, false, true, false, std::move(made.name), name};
  if (replaces_file && !take_over_attributes(fd, folder_.fd, name, *existing, *attributes, made_so)) {
    abandon_made();
    return Made::FAILED;
  }
  return Made::CREATED;
}

std::optional<FileHandle> PosixFileSystem::open_in_place(const std::string& name, bool regular) {
  // Opened without waiting: a named pipe that nobody reads would otherwise
  // hold the run before its first write, with no word to the user; it is
  // refused instead. The writes themselves wait as usual. A link put in
  // the name's place meanwhile is not followed.
  // A regular file is emptied only once it is found to be this user's own
  // and to have no other name: a hard link to another table, or a file that
  // another user put there for this one to write into, stays as it is.
  int fd;
  do {
    fd = ::openat(
        folder_.fd, name.c_str(),
        O_WRONLY | O_CREAT | (regular ? 0 : O_TRUNC) | O_CLOEXEC | O_NOCTTY | O_NONBLOCK | O_NOFOLLOW, 0666);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return std::nullopt;
  if (regular) {
    struct stat info;
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_uid != ::geteuid() ||
        info.st_nlink != 1 || ::ftruncate(fd, 0) != 0) {
      ::close(fd);
      return std::nullopt;
    }
  }
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
    ::close(fd);
    return std::nullopt;
  }
  output_ = {fd, true, true, regular, false, {}, name};
  return fd;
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

IoResult PosixFileSystem::write_at(FileHandle file, std::uint64_t offset, const std::uint8_t* buffer,
                                   std::size_t count) {
  std::size_t done = 0;
  while (done < count) {
    const ssize_t n = ::pwrite(file, buffer + done, count - done, static_cast<off_t>(offset + done));
    if (n > 0) {
      done += static_cast<std::size_t>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    return {done, n < 0 ? errno : ENOSPC};
  }
  return {done, 0};
}

int PosixFileSystem::set_size(FileHandle file, std::uint64_t size) {
  struct stat info;
  if (::fstat(file, &info) != 0) return errno;
  if (!S_ISREG(info.st_mode)) return EINVAL;
  while (::ftruncate(file, static_cast<off_t>(size)) != 0) {
    if (errno != EINTR) return errno;
  }
  return 0;
}

int PosixFileSystem::commit_output(OutputName& output) {
  if (output.file < 0 || output.file != output_.file) return 0;
  if (output_.open) {
    if (const int error = close(output_.file); error != 0) return error;
  }
  const char* const name = output_.name.c_str();
  struct stat made;
  if (output_.unnamed) {
    if (const int error = link_unnamed(); error != 0) return error;  // abandon_output closes it
    // What the name holds now, from the file still open.
    // (The link has just given the file its change time: the stamp.)
    const bool known = ::fstat(output_.file, &made) == 0;
    output.identity = known ? std::optional(file_identity(made)) : std::nullopt;
    output.stamp = known ? std::optional(stamp_of(made)) : std::nullopt;
    ::close(output_.file);
  } else {
    if (!output_.in_place) {
      if (::renameat(folder_.fd, output_.temporary.c_str(), folder_.fd, name) != 0) {
        return errno;  // abandon_output removes the temporary file
      }
      release_temporary_output();
      // The rename has just given the file its change time: the stamp is
      // asked for after it (the identity is the one the close took).
      output.identity = closed_output_;
      output.stamp = ::fstatat(folder_.fd, name, &made, AT_SYMLINK_NOFOLLOW) == 0
                         ? std::optional(stamp_of(made))
                         : std::nullopt;
    } else {
      const bool known = ::fstatat(folder_.fd, name, &made, AT_SYMLINK_NOFOLLOW) == 0;
      output.stamp = known ? std::optional(stamp_of(made)) : std::nullopt;
      output.identity =
          ::fstatat(folder_.fd, name, &made, 0) == 0 ? std::optional(file_identity(made)) : std::nullopt;
    }
  }
  // Later names of the run find the new file.
  if (!output_.in_place) listings_.add(folder_state(folder_.info).identity, output_.name);
  output_ = {};
  output.file = -1;
  return 0;
}

int PosixFileSystem::link_unnamed() {
  const int fd = output_.file;
  const int at = folder_.fd;
  const char* const name = output_.name.c_str();
  if (system::link_unnamed(fd, at, name) == 0) return 0;
  if (errno != EEXIST) return errno;
  // Something took the name since the output was begun: it is replaced, as
  // a rename replaces it, through a temporary name.
  const Temporary linked = make_temporary(
      at, output_.name, [&](const char* temporary) { return system::link_unnamed(fd, at, temporary); });
  if (linked.result < 0) return linked.error;
  int error = 0;
  if (::renameat(at, linked.name.c_str(), at, name) != 0) {
    error = errno;
    ::unlinkat(at, linked.name.c_str(), 0);
  }
  release_temporary_output();
  return error;
}

void PosixFileSystem::abandon_output(OutputName& output) {
  if (output.file < 0 || output.file != output_.file) return;
  abandon_made();
  output.file = -1;
}

void PosixFileSystem::abandon_made() {
  if (output_.file < 0) return;
  if (output_.open || output_.unnamed) ::close(output_.file);
  if (!output_.in_place && !output_.unnamed) {
    ::unlinkat(folder_.fd, output_.temporary.c_str(), 0);
    release_temporary_output();
  }
  output_ = {};
}

}  // namespace upgrade::host
