// The run from start to exit: the banner, each name's run in turn, and the
// line that counts them.
#pragma once

#include <optional>
#include <set>
#include <string>

#include "console/console.h"
#include "console/messages.h"
#include "driver/file_run.h"
#include "driver/options.h"
#include "engine/sqlite_export.h"
#include "host/file_name.h"
#include "host/file_system.h"
#include "host/standard_streams.h"
#include "host/terminal.h"

namespace upgrade::driver {

// The host's pieces a run works on, which main.cc (or a test) hands over.
struct ProgramHost {
  host::Terminal& terminal;
  host::FileSystem& file_system;
  host::StandardOutput& standard_output;
};

class Program {
 public:
  // `command_line` is a CONVERT request: its names are the host's bytes,
  // each, taken whole, an input; without one the program asks for the name.
  // With a target directory every output goes into it instead of beside its
  // input. The texts are those of `messages`.
  Program(CommandLine command_line, const ProgramHost& host, const console::Messages& messages);

  // Runs the program and returns its exit status: 0 after a completed run,
  // 1 after a refusal, 255 after a break, the error number after a run-time
  // error report. Several names are converted one after the other, each as
  // a run of its own: a refused file leaves the others to do and makes the
  // status 1; a run-time error or a break ends the run there. A target
  // directory that is none ends the run with status 1 before any file. An
  // output this run has written is never written again: a later name that
  // would is refused. After several names that did not end the run early, a
  // line counts the files converted and refused. Quiet, it shows no banner
  // and no report of a file converted without a notice; as a dry run, it
  // reads and checks each file as a run does and writes nothing.
  int run();

 private:
  // The empty line the output begins with and the banner.
  void show_banner();
  // Shows the banner and finds the target directory; refuses (ProgramExit)
  // when it is no directory.
  void find_target_directory();
  // Shows the banner and opens the database; refuses (ProgramExit) when it
  // is none or cannot be opened.
  void open_database();
  // The line after a run of several names.
  void show_summary(int converted, int refused);
  // The banner before the first file, an empty line before any other, then
  // the file's run.
  Outcome convert_file(std::optional<std::string> argument);
  // The status of an outcome, after its report (for a run-time error) on
  // standard output.
  int end_with(const Outcome& outcome);

  const CommandLine command_line_;
  const ProgramHost host_;
  const console::Messages& messages_;
  console::Console console_;
  std::string target_path_;            // the target directory as found
  std::set<host::NameStamp> written_;  // the outputs this run has written
  std::set<std::string> checked_;      // a dry run's: the paths it would have written
  engine::SqliteDatabase database_;    // with --sqlite
  std::set<std::string> tables_;       // the tables this run has written into it
  bool banner_shown_ = false;
};

}  // namespace upgrade::driver
