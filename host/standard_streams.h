// The process's standard streams: each opened on the null device when the
// process was started without it; the standard output, where the run-time
// error report and the answers to --help and --version go; the standard
// error, for a wrong command line. Each host has its own source
// (host/posix/, host/windows/).
#pragma once

#include <string_view>

namespace upgrade::host {

// Opens each of the standard input, output and error that is closed on the
// null device (/dev/null, NUL), so that no file the program opens takes its
// place and gets the dialogue or the error report. False when that fails.
bool open_standard_streams();

// Where the run-time error report goes. Abstract so that tests can capture
// it.
class StandardOutput {
 public:
  virtual ~StandardOutput() = default;
  virtual void write(std::string_view text) = 0;
};

// The process's standard output: the bytes as they are, with no CR added to
// a line end (on a Windows console, as UTF-16 text).
StandardOutput& process_standard_output();

// Writes `text` to the standard output as process_standard_output does,
// unbuffered, so that the write is its own flush: 0 when every byte was
// taken, else the error number (errno) of the write that failed.
int write_standard_output(std::string_view text);

// Writes one line, "PROGRAM: WHAT: the system's text for `error`", to the
// standard error, for a failure that has no other place to be told.
void report_on_standard_error(std::string_view program, std::string_view what, int error);

// The process's standard error, written the same way: where a wrong command
// line is answered.
StandardOutput& process_standard_error();

}  // namespace upgrade::host
