// Test doubles for the host layer: a terminal fed with key bytes that records
// what was written, and an in-memory file system that can fail on demand.
#pragma once

#include <cstdint>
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
  std::optional<host::FileHandle> create_output(const host::FileName& name) override;
  int commit_output(host::FileHandle output) override;
  void abandon_output(host::FileHandle output) override;
  bool names_open_file(const host::FileName& name, host::FileHandle input) override;
  host::IoResult read(host::FileHandle file, std::uint8_t* buffer, std::size_t count) override;
  host::IoResult write(host::FileHandle file, const std::uint8_t* buffer, std::size_t count) override;
  int close(host::FileHandle file) override;

 private:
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

}  // namespace upgrade::testing
