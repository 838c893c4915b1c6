// The file system as the conversion sees it. Abstract so that tests can put an
// in-memory or failing one in its place.
#pragma once

#include <cerrno>
#include <compare>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "host/file_name.h"

namespace upgrade::host {

using FileHandle = int;

// What one read or write call did: the bytes moved, or the error number
// (errno) the operating system gave; `error` is 0 on success.
struct IoResult {
  std::size_t count = 0;
  int error = 0;
};

// What tells one file from another under any of its names (links, letter
// case, other spellings): its device and file number, on Windows the volume
// serial number and the file index.
struct FileIdentity {
  std::uint64_t device = 0;
  std::uint64_t number = 0;
  auto operator<=>(const FileIdentity&) const = default;
};

// What tells the file a name holds itself (a link not followed) from every
// other, also from a later file that is given the same number once this one
// is gone: its identity and the time its inode last changed (in
// nanoseconds; on Windows the change time of its basic information).
struct NameStamp {
  FileIdentity identity;
  std::int64_t changed = 0;
  auto operator<=>(const NameStamp&) const = default;
};

// What a name holds, as the output's lookup found it.
enum class NameHolds { NOTHING, REGULAR_FILE, LINK, OTHER };

// The output's name, resolved once by FileSystem::find_output, and the
// output made under it: what the creation, the commit and the abandoning of
// one output act on.
struct OutputName {
  // As found: host bytes, each component spelled as on disk; empty when
  // the name leads to no path (no output can be made under it).
  std::string path;
  NameHolds holds = NameHolds::NOTHING;
  // What the lookup was told of the name itself, a link not followed: on
  // POSIX its type and permission bits, owner and group; on Windows its
  // attributes (in `mode`).
  struct Seen {
    std::uint32_t mode = 0;
    std::uint32_t owner = 0;
    std::uint32_t group = 0;
  } seen;
  // Whether the name names the file open as the input.
  bool is_input = false;
  // Of the file the name names, a link followed: nothing when it names
  // none (or the file system cannot tell); after commit_output, of the new
  // output.
  std::optional<FileIdentity> identity;
  // Of what the name itself holds, a link not followed: nothing when it
  // holds nothing (or the file system cannot tell); after commit_output, of
  // the new output as its name holds it then.
  std::optional<NameStamp> stamp;
  // The output, from create_output until it is committed or abandoned.
  FileHandle file = -1;
};

class FileSystem {
 public:
  virtual ~FileSystem() = default;

  // Opens an existing file for reading; the empty name is the process's
  // standard input. Nothing when the file cannot be opened, for whatever
  // reason, also when a break (host/break_flag.h) ends the wait for it (a
  // FIFO with no writer).
  virtual std::optional<FileHandle> open_input(const FileName& name) = 0;

  // The name of the file that `name` finds, as host bytes with each
  // component spelled as it is found on disk (as written where nothing
  // matches); the empty name stays as it is.
  virtual FileName found_name(const FileName& name) = 0;

  // Looks the output's name up once, through its folder, which the file
  // system opens (or takes the one kept from the last output there) and
  // holds for this output until it is committed or abandoned, so that a
  // folder renamed or replaced in between cannot move the output: what the
  // name holds now, whether it names the very file open as `input` (the
  // same name, a link to it, another spelling of it), and what it names.
  // The creation, the commit and the abandoning act on what it found.
  virtual OutputName find_output(const FileName& name, FileHandle input) = 0;

  // Reads up to `count` bytes from the start of the regular file the
  // output's name holds now (a link of that name not followed), so that a
  // table the run must keep is told from an old output; fewer where the
  // file is shorter, an error where the name holds no regular file or it
  // cannot be read.
  virtual IoResult read_existing_output(const OutputName& /*output*/, std::uint8_t* /*buffer*/,
                                        std::size_t /*count*/) {
    return {0, ENOENT};
  }

  // Starts the output found: its handle goes to `output.file`. Its bytes
  // go to a new file beside it that takes the name only at commit_output;
  // until then a file of that name keeps its bytes, and a symbolic link of
  // that name is replaced, never followed. A replaced file's owner, group,
  // permission bits, ACL and other attributes go over to the new file as
  // far as allowed, and no one gains a right. Where the name holds
  // something else than a regular file (a device), or the directory refuses
  // this user a new file while the file of that name may be written, that
  // file is emptied and written in place. False when the output cannot be
  // made: also for an existing file that nobody may write, a file system
  // with no room or inode left, or an ACL that the new file cannot keep; the
  // old output then stays as it is.
  virtual bool create_output(OutputName& output) = 0;

  // Gives the output, written and closed, its name: 0 or the error number.
  // An output written in place has it already. `output.identity` is then
  // the new output's.
  virtual int commit_output(OutputName& /*output*/) { return 0; }

  // Removes an output that was not committed, closing it first if it is
  // still open. An output written in place keeps what was written.
  virtual void abandon_output(OutputName& /*output*/) {}

  // Whether `name` names a directory (through a link too). A file system
  // that has none says no.
  virtual bool is_directory(const FileName& /*name*/) { return false; }

  // What stands between a folder and a name in this file system's paths.
  virtual char separator() const { return '/'; }

  // Reads up to `count` bytes; fewer only when the input ends within them
  // (0 when it has ended already). A break while the read waits for bytes
  // (a pipe, a terminal) ends it with the error EINTR.
  virtual IoResult read(FileHandle file, std::uint8_t* buffer, std::size_t count) = 0;

  // The size in bytes of an input that is a regular file; nothing for a
  // stream (a pipe, a terminal), whose bytes can only be read in order.
  virtual std::optional<std::uint64_t> size(FileHandle /*file*/) { return std::nullopt; }

  // Whether reading or writing the open `file` can wait for another process
  // or a device (a pipe, a terminal, a device); no for a regular file. Yes
  // where the file system cannot tell.
  virtual bool can_wait(FileHandle /*file*/) { return true; }

  // Reads up to `count` bytes from `offset` of a regular file, without moving
  // the position that read() goes on from; fewer only where the file ends.
  virtual IoResult read_at(FileHandle /*file*/, std::uint64_t /*offset*/, std::uint8_t* /*buffer*/,
                           std::size_t /*count*/) {
    return {0, ESPIPE};
  }

  // One write call; it may store fewer bytes than asked (a full disk).
  virtual IoResult write(FileHandle file, const std::uint8_t* buffer, std::size_t count) = 0;

  // Writes `count` bytes at `offset` of a regular file, without moving the
  // position that write() goes on from: a header word put right once the
  // copy knows better. A pipe or a device cannot take it (ESPIPE).
  virtual IoResult write_at(FileHandle /*file*/, std::uint64_t /*offset*/, const std::uint8_t* /*buffer*/,
                            std::size_t /*count*/) {
    return {0, ESPIPE};
  }

  // Makes a regular file end after `size` bytes: 0 or the error number
  // (EINVAL for a pipe or a device).
  virtual int set_size(FileHandle /*file*/, std::uint64_t /*size*/) { return EINVAL; }

  // Closes the file; 0 or the error number. Closing the standard input
  // leaves the process's standard input open.
  virtual int close(FileHandle file) = 0;
};

// The file system of the host the program is built for (POSIX calls, or the
// Windows API), each lookup of a name keeping the folders it reads for the
// run.
std::unique_ptr<FileSystem> open_file_system();

}  // namespace upgrade::host
