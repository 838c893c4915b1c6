// The run from start to exit: banner, file names, checks, the three
// conversion steps with their report, and the closing line.
#pragma once

#include <optional>
#include <set>
#include <string>
#include <vector>

#include "console/console.h"
#include "console/messages.h"
#include "driver/conversion_files.h"
#include "driver/exit_status.h"
#include "engine/conversion.h"
#include "host/file_name.h"
#include "host/file_system.h"
#include "host/standard_streams.h"
#include "host/terminal.h"

namespace upgrade::driver {

class Program {
 public:
  // `arguments` are the names of the command line, as the host gives them
  // (its own bytes); each, taken whole, names an input, and without one the
  // program asks for the name. With `target_directory` (host bytes) every
  // output goes into that directory instead of beside its input.
  Program(host::Terminal& terminal, host::FileSystem& file_system, host::StandardOutput& standard_output,
          std::vector<std::string> arguments, std::optional<std::string> target_directory = std::nullopt);

  // Runs the program and returns its exit status: 0 after a completed run,
  // 1 after a refusal, 255 after a break, the error number after a run-time
  // error report. Several names are converted one after the other, each as
  // a run of its own: a refused file leaves the others to do and makes the
  // status 1; a run-time error or a break ends the run there. A target
  // directory that is none ends the run with status 1 before any file. An
  // output this run has written is never written again: a later name that
  // would is refused. After several names that did not end the run early, a
  // line counts the files converted and refused.
  int run_program();

  // Obtains both names, opens the input and creates the output; ends the
  // file's run (throws ProgramExit) when it refuses.
  void open_files();

 private:
  // The whole run of one file: the banner before the first file, an empty
  // line before any other, the name (from `argument`, else from the prompt),
  // the checks, the conversion and the closing line. Returns the status a
  // run of this file alone would end with.
  int convert_file(std::optional<std::string> argument);

  // The empty line the output begins with and the banner.
  void show_banner();
  // Shows the banner and checks the target directory; false, after its
  // message, when it is no directory.
  bool find_target_directory();
  // The line after a run of several names.
  void show_summary(int converted, int refused);
  // The output's name on disk (looked up by files_) and as shown, into
  // output_name_.
  void name_output();

  // Opens input_file_name_; false when it cannot be opened. A break that
  // ended the wait for the file ends the run.
  bool open_input();
  // Shows a name as names of input_file_name_'s kind are shown.
  void write_name(const std::string& name);
  [[noreturn]] void refuse(console::MessageId message);
  // "^C" and the break's status, for a break that ended a wait for input.
  int end_with_break();

  console::Console console_;
  host::FileSystem& file_system_;
  host::StandardOutput& standard_output_;
  std::vector<std::string> arguments_;
  std::optional<std::string> target_directory_;  // as given
  std::string target_path_;                      // as found
  std::set<host::FileIdentity> written_;         // the outputs this run has written
  std::optional<std::string> argument_;          // the name of the file now converted, if given
  bool banner_shown_ = false;
  ConversionFiles files_;
  engine::Conversion conversion_;
  host::FileName input_file_name_;  // as given, which the lookup tries first
  std::string input_name_;          // upper-cased, as shown; of input_file_name_'s kind
  std::string output_name_;         // derived from input_name_, as shown (in a target directory: after it)
};

}  // namespace upgrade::driver
