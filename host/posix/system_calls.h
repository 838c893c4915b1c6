// What POSIX leaves to each system, behind one seam: the calls of this host
// that are not POSIX's own (Linux's O_PATH, O_TMPFILE, statfs, extended
// attributes, ppoll, its own signals). CMake builds the Linux files
// (host/posix/linux_*.cc) on Linux, or the portable ones
// (host/posix/portable_*.cc: POSIX calls only) with UPGRADE_PORTABLE_POSIX;
// another system gets files of its own.
#pragma once

#include <signal.h>
#include <time.h>

#include <span>
#include <string>
#include <vector>

namespace upgrade::host::system {

// Opens the folder `path` only to name files relative to it: -1 with errno
// set when it cannot be.
int open_folder(const char* path);

// Whether closing a file on the file system of `folder` can report an
// error: not on the local file systems that store writes as they come, else,
// where it cannot be told, yes.
bool close_reports_errors(int folder);

// Makes a new file without a name in `folder`, open for writing: -1 with
// errno set where the system or the file system makes none (the caller then
// makes a named one).
int open_unnamed(int folder);

// Gives the open file `fd`, which has no name, the name `name` in the
// directory `at`: 0, or -1 with errno set.
int link_unnamed(int fd, int at, const char* name);

// The extended attributes of the file `name` in the folder `folder` (a
// link not followed), read once: whether it has an ACL, and a copy of them
// onto another file. Where the system has none that this host reads, it has
// none.
class ExtendedAttributes {
 public:
  ExtendedAttributes(int folder, const char* name);
  ~ExtendedAttributes();
  ExtendedAttributes(const ExtendedAttributes&) = delete;
  ExtendedAttributes& operator=(const ExtendedAttributes&) = delete;
  bool has_acl() const { return has_acl_; }
  // Sets on `file` every attribute this user may set (another one, trusted.*
  // or some security.*, is dropped), the ACL last, which sets the permission
  // bits it holds: false when the ACL could not be set.
  bool copy_to(int file) const;

 private:
  int from_ = -1;            // the file, where it was opened to read them
  std::string path_;         // else its path, where they are read by path
  std::vector<char> names_;  // as the system lists them
  bool has_acl_ = false;
};

// Whether a file made in `folder` may get permission bits other than those
// it is made with, less the umask: a default ACL there sets them, or it
// cannot be told.
bool may_have_default_acl(int folder);

// Waits until `fd` has bytes to read (or has ended, or failed), `timeout`
// has passed (nullptr: no limit) or a signal comes, with the signal mask
// `mask` in force meanwhile (nullptr: the mask as it is), set and put back
// atomically, so that a signal blocked until then and pending is seen by the
// wait: more than 0 when it is readable, 0 when the time has passed, -1 with
// errno set (EINTR for a signal).
int wait_readable(int fd, const timespec* timeout, const sigset_t* mask);

// The signals of this system whose default action ends the process, beyond
// POSIX's own (which host/posix/signals.cc names): the real-time ones among
// them.
std::span<const int> other_ending_signals();

}  // namespace upgrade::host::system
