// The two files of one conversion, input and output: this object opens,
// closes, commits and abandons them; the conversion only reads and writes.
#pragma once

#include <optional>

#include "host/file_name.h"
#include "host/file_system.h"

namespace upgrade::driver {

class ConversionFiles {
 public:
  explicit ConversionFiles(host::FileSystem& file_system) : file_system_(file_system) {}
  ConversionFiles(const ConversionFiles&) = delete;
  ConversionFiles& operator=(const ConversionFiles&) = delete;

  // Opens the input; false when it cannot be opened.
  bool open_input(const host::FileName& name);
  // Looks the output's name up once, beside the open input's folder or in a
  // target directory (`name` as host::NameKind::BESIDE or HOST): what it
  // finds is what output_is_input(), output_stamp() and create_output()
  // speak of.
  void find_output(const host::FileName& name);
  // Whether the output's name names the open input (the same name, a link
  // to it, or another spelling of it): creating the output would empty it.
  bool output_is_input() const { return output_.is_input; }
  // What the output's name itself holds (a link not followed), stamped so
  // that a file that reuses a number is another: before create_output, of
  // what is there now; after commit, of the new output.
  const std::optional<host::NameStamp>& output_stamp() const { return output_.stamp; }
  // Whether the name holds a dBase II table (a whole dBase II header, as an
  // input must have): the original of an earlier disk, which is never
  // replaced.
  bool output_holds_dbase2();
  // Starts the output under the name found (host::FileSystem::create_output);
  // false when it cannot be made.
  bool create_output();

  // The output's path as found (host bytes), empty where it leads to none.
  const std::string& output_path() const { return output_.path; }

  host::FileHandle input() const { return input_; }
  host::FileHandle output() const { return output_.file; }

  // The output is written whole: it is closed, then the input, and the
  // output takes its name. A failed close is a run-time error at
  // CLOSE_OUTPUT or CLOSE_INPUT; a name the output cannot take (too long, an
  // old output that is append-only or immutable, no room in the folder)
  // gives false. Either leaves an output that was not committed for
  // abandon_output.
  bool commit();
  // Removes an output that was not committed (any end of a file's run but
  // commit).
  void abandon_output();
  // Closes an input that is still open, after a refusal or a break: it was
  // only read, so nothing is lost if the close fails.
  void release_input();

 private:
  host::FileSystem& file_system_;
  host::FileHandle input_ = -1;
  host::OutputName output_;  // its file until committed or abandoned
};

}  // namespace upgrade::driver
