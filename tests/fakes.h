// Test doubles for the host layer, shared by the tests and the benchmarks: a
// terminal fed with key bytes that records what was written, an in-memory
// file system that can fail on demand, a captured standard output; and for
// the benchmarks a terminal and a file layer that only count, so that what
// they measure is the program's own work.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "host/file_system.h"
#include "host/standard_streams.h"
#include "host/terminal.h"

namespace upgrade::testing {

class FakeTerminal : public host::Terminal {
 public:
  explicit FakeTerminal(bool interactive = true, int width = 80) : interactive_(interactive), width_(width) {}

  // Bytes the keyboard will deliver, in order; TIMED_OUT, INTERRUPTED and
  // END_OF_INPUT may be queued as well.
  void type(std::string_view bytes);
  void queue(int result) { keys_.push_back(result); }
  // Called when the key queue is taken at this index (for a break at a
  // chosen moment).
  std::function<void()> on_read;

  bool is_interactive() const override { return interactive_; }
  int width() override {
    ++width_queries;
    return width_;
  }
  void write(std::string_view bytes) override {
    output += bytes;
    writes.emplace_back(bytes);
  }
  void set_width(int width) { width_ = width; }
  void begin_line_input() override {
    ++raw_entries;
    raw = true;
  }
  void end_line_input() override { raw = false; }
  int read_byte(int timeout_ms) override;
  void discard_input() override {
    keys_.clear();
    ++discards;
  }

  std::string output;               // everything written, as the terminal got it
  std::vector<std::string> writes;  // the same, one entry per write call
  int width_queries = 0;
  bool raw = false;
  int raw_entries = 0;
  int discards = 0;

 private:
  bool interactive_;
  int width_;
  std::deque<int> keys_;
};

// Files by name. A name finds the file stored under it as written, else
// under its upper-cased form, byte for byte whatever its kind (the host's
// full rules are tested on a real directory). As on the host, an output is
// written to a temporary file (".NAME.tmp" beside NAME) that takes its name
// at commit_output, replacing a link of that name; devices, and existing
// files in a directory that takes no new file, are written in place.
class MemoryFileSystem : public host::FileSystem {
 public:
  struct Fault {
    enum Operation { READ, WRITE, CLOSE, COMMIT } operation;
    int nth;    // fail the nth call of that operation, counted from 1
    int error;  // errno
  };

  std::map<std::string, std::vector<std::uint8_t>> files;
  std::map<std::string, bool> read_only;
  std::vector<std::uint8_t> standard_input;
  std::optional<Fault> fault;
  std::size_t max_write = SIZE_MAX;            // longest write a call stores (short writes)
  std::map<std::string, std::string> aliases;  // name -> the file it links to
  std::set<std::string> devices;               // written in place, as a device node is
  bool no_new_files = false;                   // the directory takes no new file
  std::set<std::string> directories;           // names that are directories (their files are "DIR/NAME")

  int reads = 0, writes = 0, closes = 0, commits = 0, abandons = 0;
  std::vector<std::size_t> write_sizes;
  std::vector<std::string> created;            // output names that create_output started
  mutable std::vector<std::string> looked_up;  // every name looked up, in order (a found name is not)

  // The temporary file's name for the output `name`.
  static std::string temporary_name(std::string_view name);
  // The bytes written so far through an output handle, committed or not.
  const std::vector<std::uint8_t>& written(host::FileHandle file) const;
  // Handles opened and not yet closed or abandoned.
  std::size_t open_handles() const;

  std::optional<host::FileHandle> open_input(const host::FileName& name) override;
  host::FileName found_name(const host::FileName& name) override;
  // The identity is a number for each file name, the same through an alias;
  // the stamp is the name's own, with the commits under it counted.
  host::OutputName find_output(const host::FileName& name, host::FileHandle input) override;
  host::IoResult read_existing_output(const host::OutputName& output, std::uint8_t* buffer,
                                      std::size_t count) override;
  bool create_output(host::OutputName& output) override;
  int commit_output(host::OutputName& output) override;
  void abandon_output(host::OutputName& output) override;
  bool is_directory(const host::FileName& name) override;
  // The host's, as the programs' closing lines show it.
  char separator() const override;
  host::IoResult read(host::FileHandle file, std::uint8_t* buffer, std::size_t count) override;
  // Files have a size and are read at offsets; the standard input is a
  // stream, as a pipe is. A read at an offset counts among the reads, and
  // the fault for the nth read may fall on it.
  std::optional<std::uint64_t> size(host::FileHandle file) override;
  host::IoResult read_at(host::FileHandle file, std::uint64_t offset, std::uint8_t* buffer,
                         std::size_t count) override;
  host::IoResult write(host::FileHandle file, const std::uint8_t* buffer, std::size_t count) override;
  // On files; a device (`devices`) takes neither, as a pipe would not.
  host::IoResult write_at(host::FileHandle file, std::uint64_t offset, const std::uint8_t* buffer,
                          std::size_t count) override;
  int set_size(host::FileHandle file, std::uint64_t size) override;
  int close(host::FileHandle file) override;

 private:
  std::map<std::string, std::uint64_t> numbers_;  // the identities handed out
  std::optional<host::FileIdentity> identity(const std::string& file);
  // Of the name itself (an alias not followed), its generation counting the
  // outputs committed under it, as a change time would.
  host::NameStamp stamp(const std::string& name);
  std::map<std::string, std::uint64_t> generations_;
  std::string found(const host::FileName& name) const;   // the key the name finds
  std::string target(const host::FileName& name) const;  // after the aliases
  struct Open {
    std::string name;         // the file the handle reads or writes
    std::string output_name;  // for a temporary output: the name it takes
    std::size_t offset = 0;
    bool open = true;
  };
  Open& handle(host::FileHandle file) { return handles_.at(static_cast<std::size_t>(file - 3)); }
  std::vector<Open> handles_;
  std::size_t stdin_offset_ = 0;
};

class CapturedOutput : public host::StandardOutput {
 public:
  void write(std::string_view text) override { text_ += text; }
  const std::string& text() const { return text_; }

 private:
  std::string text_;
};

std::vector<std::uint8_t> bytes(std::string_view text);

// The output `name` found (as no input's) and created on `file_system`, as
// the driver makes one: its handle, -1 when it cannot be made.
host::FileHandle create_output(host::FileSystem& file_system, const host::FileName& name);

// A terminal that counts what the console asks of it, keeps nothing, and
// types the keys it is given.
class CountingTerminal : public host::Terminal {
 public:
  explicit CountingTerminal(std::string keys) : keys_(std::move(keys)) {}
  bool is_interactive() const override { return true; }
  int width() override {
    ++width_queries;
    return 80;
  }
  void write(std::string_view bytes) override {
    ++writes;
    bytes_written += bytes.size();
  }
  void begin_line_input() override {}
  void end_line_input() override {}
  int read_byte(int) override {
    if (next_ == keys_.size()) return END_OF_INPUT;
    return static_cast<unsigned char>(keys_[next_++]);
  }
  void discard_input() override {}

  int writes = 0;
  int width_queries = 0;
  std::size_t bytes_written = 0;

 private:
  std::string keys_;
  std::size_t next_ = 0;
};

class NoOutput : public host::StandardOutput {
 public:
  void write(std::string_view) override {}
};

// One input held in memory under any name, the output counted rather than
// kept, so that only the program's own work and the block copies a real
// read and write make are measured.
class CountingFiles : public host::FileSystem {
 public:
  explicit CountingFiles(const std::vector<std::uint8_t>& input) : input_(input) {}
  std::optional<host::FileHandle> open_input(const host::FileName&) override { return 3; }
  host::FileName found_name(const host::FileName& name) override { return name; }
  host::OutputName find_output(const host::FileName& name, host::FileHandle) override {
    host::OutputName output;
    output.path = name.bytes;
    return output;
  }
  bool create_output(host::OutputName& output) override {
    output.file = 4;
    return true;
  }
  host::IoResult read(host::FileHandle, std::uint8_t* buffer, std::size_t count) override {
    const std::size_t n = std::min(count, input_.size() - offset_);
    std::memcpy(buffer, input_.data() + offset_, n);
    offset_ += n;
    return {n, 0};
  }
  std::optional<std::uint64_t> size(host::FileHandle) override { return input_.size(); }
  // A regular file in and out, as a real run has: no read or write waits.
  bool can_wait(host::FileHandle) override { return false; }
  host::IoResult read_at(host::FileHandle, std::uint64_t offset, std::uint8_t* buffer,
                         std::size_t count) override {
    const std::size_t from = std::min<std::size_t>(offset, input_.size());
    const std::size_t n = std::min(count, input_.size() - from);
    std::memcpy(buffer, input_.data() + from, n);
    return {n, 0};
  }
  host::IoResult write(host::FileHandle, const std::uint8_t* buffer, std::size_t count) override {
    written += count;
    last_byte = count ? buffer[count - 1] : last_byte;
    return {count, 0};
  }
  int close(host::FileHandle) override { return 0; }

  std::size_t written = 0;     // bytes of output
  std::uint8_t last_byte = 0;  // the output's last byte so far

 private:
  const std::vector<std::uint8_t>& input_;
  std::size_t offset_ = 0;
};

}  // namespace upgrade::testing
