#include "host/posix/posix_file_system.h"

#include <fcntl.h>
#include <limits.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <sys/xattr.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "host/break_flag.h"
#include "host/lookup/host_path.h"
#include "host/lookup/name_match.h"
#include "host/posix/posix_folders.h"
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

// In a directory with the sticky bit (such as /tmp) only the owner of a
// file, or of the directory, may replace it.
bool sticky_directory_keeps(const struct stat& directory, const struct stat& file) {
  const uid_t me = ::geteuid();
  return (directory.st_mode & S_ISVTX) != 0 && me != 0 && file.st_uid != me && directory.st_uid != me;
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

// Whether closing a file on the file system of `folder` can report an error:
// not on the local file systems that store writes as they come (their close
// has nothing to report), else, where it cannot be told, yes.
bool close_reports_errors(int folder) {
  constexpr long EXT4 = 0xEF53, XFS = 0x58465342, BTRFS = 0x9123683E, TMPFS = 0x01021994;
  struct statfs info;
  if (::fstatfs(folder, &info) != 0) return true;
  const long type = static_cast<long>(info.f_type);
  return type != EXT4 && type != XFS && type != BTRFS && type != TMPFS;
}

// Gives the open file `fd`, which has no name, the name `name` in the
// directory `at`: 0, or -1 with errno set. By its descriptor, which Linux
// allows the process that made the file; an older kernel allows it only
// through the file's name in /proc.
int link_open_file(int fd, int at, const char* name) {
  if (::linkat(fd, "", at, name, AT_EMPTY_PATH) == 0) return 0;
  if (errno != ENOENT && errno != EPERM && errno != EINVAL) return -1;
  char by_proc[32];
  std::snprintf(by_proc, sizeof by_proc, "/proc/self/fd/%d", fd);
  return ::linkat(AT_FDCWD, by_proc, at, name, AT_SYMLINK_FOLLOW);
}

// Which file `info` tells of.
FileIdentity identity_of(const struct stat& info) {
  return {static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino)};
}

// Linux keeps a file's POSIX ACL in this attribute.
constexpr char ACL_ATTRIBUTE[] = "system.posix_acl_access";

// The rights (4 read, 2 write, 1 search) this user has on the file `name` in
// `folder`, as its mode and ACL grant them.
mode_t rights_on(int folder, const char* name) {
  mode_t rights = 0;
  if (::faccessat(folder, name, R_OK, AT_EACCESS) == 0) rights |= 4;
  if (::faccessat(folder, name, W_OK, AT_EACCESS) == 0) rights |= 2;
  if (::faccessat(folder, name, X_OK, AT_EACCESS) == 0) rights |= 1;
  return rights;
}

}  // namespace

const PathSyntax& PosixFileSystem::FoldersSeen::syntax() const { return host_folders().syntax(); }

bool PosixFileSystem::FoldersSeen::output_folder_held() const {
  return output_folder_.fd >= 0 && output_folder_.current;
}

bool PosixFileSystem::FoldersSeen::in_output_folder(const std::string& prefix) const {
  if (!output_folder_held()) return false;
  const std::string& folder = output_folder_.path;
  if (prefix.empty()) return folder == ".";
  if (prefix == "/") return folder == "/";
  return prefix.size() == folder.size() + 1 && prefix.back() == '/' && prefix.starts_with(folder);
}

bool PosixFileSystem::FoldersSeen::on_way_to_output_folder(const std::string& path) const {
  if (!output_folder_held() || path.empty()) return false;
  const std::string& folder = output_folder_.path;
  return folder.starts_with(path) && (folder.size() == path.size() || folder[path.size()] == '/');
}

std::optional<std::string> PosixFileSystem::FoldersSeen::spelling(const std::string& prefix,
                                                                  const std::string& component) {
  if (!in_output_folder(prefix)) {
    // The kept folder's path was followed to it for this file (a stat).
    if (on_way_to_output_folder(prefix + component)) return component;
    return host_folders().spelling(prefix, component);
  }
  asked_ = true;
  asked_name_ = component;
  answer_.there = ::fstatat(output_folder_.fd, component.c_str(), &answer_.info, AT_SYMLINK_NOFOLLOW) == 0;
  if (!answer_.there) return std::nullopt;
  return component;
}

std::optional<FolderState> PosixFileSystem::FoldersSeen::state(const std::string& folder) {
  if (output_folder_held() && folder == output_folder_.path) {
    return folder_state(output_folder_.info);
  }
  return host_folders().state(folder);
}

std::optional<NameList> PosixFileSystem::FoldersSeen::list(const std::string& folder) {
  return host_folders().list(folder);
}

std::size_t PosixFileSystem::FoldersSeen::spellings_cheaper_than_listing(const std::string& folder,
                                                                         const FolderState& state) {
  return host_folders().spellings_cheaper_than_listing(folder, state);
}

PosixFileSystem::PosixFileSystem() : listings_(folders_) {}

PosixFileSystem::~PosixFileSystem() {
  if (output_.file >= 0) abandon_output(output_.file);
  close_folder();
}

std::optional<FileHandle> PosixFileSystem::open_input(const FileName& name) {
  // A new file's run: what was kept of the last one's output name goes (its
  // folder stays open for the next output made there).
  named_ = {};
  folder_.current = false;
  folders_.forget();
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
  // The output's name, in the folder of a found path: the folder is opened
  // first (or the one kept found the same), so that the name is asked for
  // through it and the same-file check takes that answer.
  if (name.kind == NameKind::BESIDE && !name.bytes.empty()) open_folder(split_path(name.bytes).directory);
  const auto path = to_host_path(name, listings_);
  if (!path) return name;
  return {NameKind::HOST, *path};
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
      return true;
    }
  }
  close_folder();
  const int fd = ::open(directory.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  if (::fstat(fd, &folder_.info) != 0) {
    ::close(fd);
    return false;
  }
  folder_.fd = fd;
  folder_.path = directory;
  folder_.current = true;
  folder_.close_reports = close_reports_errors(fd);
  return true;
}

void PosixFileSystem::close_folder() {
  folders_.forget();
  if (folder_.fd >= 0) ::close(folder_.fd);
  folder_ = {};
  named_ = {};
}

bool PosixFileSystem::names_open_file(const FileName& name, FileHandle input) {
  const auto path = to_host_path(name, listings_);
  if (!path) return false;
  const PathParts parts = split_path(*path);
  if (!open_folder(parts.directory)) return false;
  // What the name holds is kept for create_output; only a link is followed
  // to what it names.
  named_ = {*path, false, {}, std::nullopt};
  if (const auto* answer = folders_.answer_for(parts.name)) {
    // The lookup of the name has just asked through this folder.
    if (!answer->there) return false;
    named_.info = answer->info;
  } else if (::fstatat(folder_.fd, parts.name.c_str(), &named_.info, AT_SYMLINK_NOFOLLOW) != 0) {
    return false;
  }
  named_.exists = true;
  struct stat target = named_.info;
  if (S_ISLNK(target.st_mode) && ::fstatat(folder_.fd, parts.name.c_str(), &target, 0) != 0) return false;
  named_.identity = identity_of(target);
  struct stat open = input_info_;
  if (input != input_ && ::fstat(input, &open) != 0) return false;
  return target.st_dev == open.st_dev && target.st_ino == open.st_ino;
}

std::optional<FileHandle> PosixFileSystem::create_output(const FileName& name) {
  const auto path = to_host_path(name, listings_);
  if (!path) return std::nullopt;
  const PathParts parts = split_path(*path);
  if (!open_folder(parts.directory)) return std::nullopt;
  const char* const base = parts.name.c_str();
  struct stat existing;
  bool exists;
  if (named_.path == *path) {
    exists = named_.exists;
    existing = named_.info;
  } else {
    exists = ::fstatat(folder_.fd, base, &existing, AT_SYMLINK_NOFOLLOW) == 0;
  }
  const bool regular = exists && S_ISREG(existing.st_mode);
  // A file that nobody may write counts as read-only, also for root, who could
  // write it anyway: the user marked it so. One that this user may not write
  // is not replaced either.
  if (regular && ((existing.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0 ||
                  ::faccessat(folder_.fd, base, W_OK, AT_EACCESS) != 0)) {
    return std::nullopt;
  }
  if (!exists || regular || S_ISLNK(existing.st_mode)) {
    switch (create_temporary(parts.name, exists ? &existing : nullptr)) {
      case Made::CREATED:
        output_.path = *path;
        return output_.file;
      case Made::NOT_PERMITTED:
        // A link is never followed; a regular file in a folder that takes no
        // new file from this user is written in place.
        if (regular) return open_in_place(parts.name, true);
        return std::nullopt;
      case Made::FAILED:
        // No space, no inode, a quota, no descriptor, a read-only file system,
        // an ACL that cannot be kept: the old output stays as it is.
        return std::nullopt;
    }
  }
  return open_in_place(parts.name, false);
}

PosixFileSystem::Made PosixFileSystem::create_temporary(const std::string& name,
                                                        const struct stat* existing) {
  if (existing != nullptr) {
    // The folder as it is now: a kept one may have changed its mode or owner.
    ::fstat(folder_.fd, &folder_.info);
    if (sticky_directory_keeps(folder_.info, *existing)) return Made::NOT_PERMITTED;
  }
  // A new file gets the permission bits any new file gets here; one that
  // replaces a regular file gets that file's, its owner and group as far as
  // allowed, and its attributes.
  const bool replaces_file = existing != nullptr && S_ISREG(existing->st_mode);
  if (existing == nullptr) {
    // A new output: a file without a name, which the commit links in under
    // the output's name, and which nothing can leave behind. A file system
    // that makes none gets a named one below.
    int fd;
    do {
      fd = ::openat(folder_.fd, ".", O_WRONLY | O_TMPFILE | O_CLOEXEC | O_NOCTTY, 0666);
    } while (fd < 0 && errno == EINTR);
    if (fd >= 0) {
      output_ = {fd, true, false, true, true, {}, name, {}};
      return Made::CREATED;
    }
  }
  Temporary made = make_temporary(folder_.fd, name, [&](const char* temporary) {
    return ::openat(folder_.fd, temporary, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY,
                    replaces_file ? 0600 : 0666);
  });
  if (made.result < 0)
    return made.error == EACCES || made.error == EPERM ? Made::NOT_PERMITTED : Made::FAILED;
  const int fd = made.result;
  output_ = {fd, true, false, true, false, std::move(made.name), name, {}};
  if (replaces_file && !take_over_attributes(fd, name, *existing)) {
    abandon_output(fd);
    return Made::FAILED;
  }
  return Made::CREATED;
}

bool PosixFileSystem::take_over_attributes(int fd, const std::string& name, const struct stat& existing) {
  // The old file's attributes, read from the file itself: readable, or
  // else writable, as the checks before found it.
  int old = ::openat(folder_.fd, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (old < 0)
    old = ::openat(folder_.fd, name.c_str(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  std::vector<char> names, value;
  bool has_acl = false;
  if (old >= 0) {
    names.resize(4096);
    ssize_t size = ::flistxattr(old, names.data(), names.size());
    if (size < 0 && errno == ERANGE) {
      size = ::flistxattr(old, nullptr, 0);
      if (size > 0) {
        names.resize(static_cast<std::size_t>(size));
        size = ::flistxattr(old, names.data(), names.size());
      }
    }
    names.resize(size > 0 ? static_cast<std::size_t>(size) : 0);
    for (std::size_t at = 0; at < names.size(); at += std::string_view(names.data() + at).size() + 1) {
      if (std::string_view(names.data() + at) == ACL_ATTRIBUTE) has_acl = true;
    }
  }
  // The owner and group; where they cannot be kept, no one may gain a right:
  // the new owner (this user) gets the rights it had, the old owner nothing
  // beyond its own, the new group none. An ACL names its rights relative to
  // the owner and group, so without them it cannot be kept.
  mode_t mode = existing.st_mode & 0777;
  if (::fchown(fd, existing.st_uid, existing.st_gid) != 0) {
    ::fchown(fd, static_cast<uid_t>(-1), existing.st_gid);
    struct stat made;
    if (has_acl || ::fstat(fd, &made) != 0) {
      if (old >= 0) ::close(old);
      return false;
    }
    if (made.st_uid != existing.st_uid) {
      const mode_t owner = (mode >> 6) & 7;
      mode = (rights_on(folder_.fd, name.c_str()) << 6) | (mode & 077 & (owner << 3 | owner));
    }
    if (made.st_gid != existing.st_gid) mode &= ~static_cast<mode_t>(070);
  }
  bool kept = ::fchmod(fd, mode) == 0 || !has_acl;
  // The attributes, the ACL last, which sets the permission bits it holds.
  // Another one that this user may not set (trusted.*, some security.*) is
  // dropped.
  if (old >= 0 && !names.empty()) {
    value.resize(64 * 1024);
    const auto copy = [&](const char* attribute) {
      const ssize_t size = ::fgetxattr(old, attribute, value.data(), value.size());
      return size >= 0 && ::fsetxattr(fd, attribute, value.data(), static_cast<std::size_t>(size), 0) == 0;
    };
    for (std::size_t at = 0; at < names.size(); at += std::string_view(names.data() + at).size() + 1) {
      const char* attribute = names.data() + at;
      if (std::string_view(attribute) != ACL_ATTRIBUTE) copy(attribute);
    }
    if (has_acl && !copy(ACL_ATTRIBUTE)) kept = false;
  }
  if (old >= 0) ::close(old);
  return kept;
}

std::optional<FileHandle> PosixFileSystem::open_in_place(const std::string& name, bool regular) {
  // Opened without waiting: a named pipe that nobody reads would otherwise
  // hold the run before its first write, with no word to the user; it is
  // refused instead. The writes themselves wait as usual. A link put in
  // the name's place meanwhile is not followed.
  int fd;
  do {
    fd = ::openat(folder_.fd, name.c_str(),
                  O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOCTTY | O_NONBLOCK | O_NOFOLLOW, 0666);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return std::nullopt;
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
    ::close(fd);
    return std::nullopt;
  }
  output_ = {fd, true, true, regular, false, {}, {}, {}};
  return fd;
}

int PosixFileSystem::commit_output(FileHandle output) {
  if (output != output_.file) return 0;
  if (output_.open) {
    if (const int error = close(output); error != 0) return error;
  }
  named_ = {};
  if (output_.unnamed) {
    if (const int error = link_unnamed(); error != 0) return error;  // abandon_output closes it
    // What the name holds now, for identity(), from the file still open.
    struct stat made;
    if (::fstat(output_.file, &made) == 0) named_ = {output_.path, true, made, identity_of(made)};
    ::close(output_.file);
  } else if (!output_.in_place) {
    const int at = folder_.fd;
    if (::renameat(at, output_.temporary.c_str(), at, output_.name.c_str()) != 0) {
      return errno;  // abandon_output removes the temporary file
    }
    release_temporary_output();
  }
  // Later names of the run find the new file.
  if (!output_.in_place) listings_.add(folder_state(folder_.info).identity, output_.name);
  output_ = {};
  return 0;
}

int PosixFileSystem::link_unnamed() {
  const int fd = output_.file;
  const int at = folder_.fd;
  const char* const name = output_.name.c_str();
  if (link_open_file(fd, at, name) == 0) return 0;
  if (errno != EEXIST) return errno;
  // Something took the name since the output was begun: it is replaced, as
  // a rename replaces it, through a temporary name.
  const Temporary linked = make_temporary(
      at, output_.name, [&](const char* temporary) { return link_open_file(fd, at, temporary); });
  if (linked.result < 0) return linked.error;
  int error = 0;
  if (::renameat(at, linked.name.c_str(), at, name) != 0) {
    error = errno;
    ::unlinkat(at, linked.name.c_str(), 0);
  }
  release_temporary_output();
  return error;
}

void PosixFileSystem::abandon_output(FileHandle output) {
  if (output != output_.file) return;
  if (output_.open || output_.unnamed) ::close(output_.file);
  if (!output_.in_place && !output_.unnamed) {
    ::unlinkat(folder_.fd, output_.temporary.c_str(), 0);
    release_temporary_output();
  }
  output_ = {};
  named_ = {};
}

bool PosixFileSystem::is_directory(const FileName& name) {
  const auto path = to_host_path(name, listings_);
  struct stat info;
  return path && ::stat(path->c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

std::optional<FileIdentity> PosixFileSystem::identity(const FileName& name) {
  const auto path = to_host_path(name, listings_);
  // The output's name as the same-file check just found it.
  if (path && !named_.path.empty() && *path == named_.path) return named_.identity;
  struct stat info;
  if (!path || ::stat(path->c_str(), &info) != 0) return std::nullopt;
  return identity_of(info);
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
  if (file == output_.file) output_.open = false;
  // Linux releases the descriptor even when close is interrupted.
  return ::close(file) == 0 || errno == EINTR ? 0 : errno;
}

std::unique_ptr<FileSystem> open_file_system() { return std::make_unique<PosixFileSystem>(); }

}  // namespace upgrade::host
