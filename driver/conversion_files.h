// The two files of one conversion, input and output: this object opens,
// closes, commits and abandons them; the conversion only reads and writes.
#pragma once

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
  // Starts the output (host::FileSystem::create_output); false when it
  // cannot be made.
  bool create_output(const host::FileName& name);

  host::FileHandle input() const { return input_; }
  host::FileHandle output() const { return output_; }

  // The output is written whole: it is closed, then the input, and the
  // output takes its name. A failure is a run-time error at CLOSE_OUTPUT
  // (the output's close or its name) or CLOSE_INPUT, and leaves an output
  // that was not committed for abandon_output.
  void commit();
  // Removes an output that was not committed (any end of a file's run but
  // commit).
  void abandon_output();
  // Closes an input that is still open, after a refusal or a break: it was
  // only read, so nothing is lost if the close fails.
  void release_input();

 private:
  host::FileSystem& file_system_;
  host::FileHandle input_ = -1;
  host::FileHandle output_ = -1;  // until committed or abandoned
};

}  // namespace upgrade::driver
