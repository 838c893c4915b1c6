// One file's run as a value: its names, its two files and its conversion,
// from the name to the closing line; and how a run ends.
#pragma once

#include <functional>
#include <optional>
#include <set>
#include <string>

#include "console/console.h"
#include "console/messages.h"
#include "driver/conversion_files.h"
#include "driver/dry_run.h"
#include "engine/conversion.h"
#include "engine/sqlite_export.h"
#include "host/file_name.h"
#include "host/file_system.h"

namespace upgrade::driver {

// How a run, or one step of it, ended.
struct Outcome {
  enum class Kind {
    COMPLETED,       // a file converted, or a step done
    REFUSED,         // a refusal: the run goes on with the next name
    BREAK,           // the break key: the run ends
    RUN_TIME_ERROR,  // a failed file operation: the run ends with the report
  };
  Kind kind = Kind::COMPLETED;
  int status = 0;      // the exit status a run that ends here ends with
  std::string report;  // RUN_TIME_ERROR: the line for standard output
};

// Runs `step` and tells how it ended: the one place where what ends a run
// early, thrown where it is met (a refusal's ProgramExit, the console's
// BreakKey, an engine::RunTimeError), becomes an outcome. At an early end
// `let_go(kind)` comes first (RUN_TIME_ERROR for every failed file
// operation, also one that a break cut short): a file's run lets its files go
// there, before the dialogue so far is written out.
Outcome outcome_of(console::Console& console, const std::function<void()>& step,
                   const std::function<void(Outcome::Kind)>& let_go = {});

// What every file's run of one program run shares.
struct RunContext {
  console::Console& console;
  const console::Messages& messages;
  host::FileSystem& file_system;
  // The target directory as given (host bytes) and as found, if any.
  const std::optional<std::string>& target_directory;
  const std::string& target_path;
  // The outputs this run has written: a name that leads to one is refused.
  const std::set<host::NameStamp>& written;
  // The paths of the outputs a dry run would have written, refused the same.
  const std::set<std::string>& checked;
  // -q: a file's report only where it has a notice; -n: nothing written.
  bool quiet = false;
  bool dry_run = false;
  // The records as CSV (NAME.CSV) in place of the dBase III file.
  bool csv = false;
  // The records into this SQLite database in place of the dBase III file
  // (its name as given, the host's bytes), and the tables this run has
  // written into it: a name that leads to one is refused.
  engine::SqliteDatabase* database = nullptr;
  const std::string* database_name = nullptr;
  const std::set<std::string>* tables = nullptr;
};

class FileRun {
 public:
  // `argument` is the name from the command line (the host's bytes, taken
  // whole); without one the name is asked for.
  FileRun(const RunContext& context, std::optional<std::string> argument);
  FileRun(const FileRun&) = delete;
  FileRun& operator=(const FileRun&) = delete;

  // The name, the checks, the conversion with its report and the closing
  // line. A refusal, a break or a run-time error ends it early, its output
  // abandoned; the outcome tells which.
  Outcome run();

  // After a completed run: the stamp of the output written, as its name
  // holds it.
  const std::optional<host::NameStamp>& output_stamp() const { return files_.output_stamp(); }
  // The output's path as found (host bytes): after a dry run, what a run
  // would have written.
  const std::string& output_path() const { return files_.output_path(); }
  // With a database: the input's table, once the input is open.
  const std::string& table_name() const { return table_name_; }

 private:
  // The run itself: a refusal, a break or a failed file operation ends it
  // with an exception.
  void convert();
  // Obtains both names, opens the input, makes the checks and creates the
  // output (not in a dry run; with a database: names the table); throws
  // ProgramExit when it refuses.
  void open_files();
  // Every check made before the output is created, in a run and in a dry
  // run alike; throws ProgramExit when one refuses.
  void check_before_output();
  // Reads and checks the input's header; throws ProgramExit when it refuses.
  void check_input();
  // The output's name on disk (looked up by files_) and both names as the
  // closing line shows them.
  void name_output();
  // The input's part of the closing line, from the path it was found by.
  void name_shown(const std::string& found_input);
  // The closing line: both names as they are on disk (with a database: the
  // database as given and the table), then `end`.
  void show_closing_line(console::MessageText end);
  // Opens input_file_name_; false when it cannot be opened. A break that
  // ended the wait for the file ends the run.
  bool open_input();
  // Shows a name as names of input_file_name_'s kind are shown.
  void write_name(const std::string& name);
  [[noreturn]] void refuse(console::MessageText message);

  const RunContext& context_;
  console::Console& console_;
  const console::Messages& messages_;
  std::optional<std::string> argument_;  // as given, if given
  host::FileName input_file_name_;       // as given or typed, which the lookup tries first
  std::string input_name_;               // upper-cased; of input_file_name_'s kind
  // The closing line's names: the folder part, as given (of
  // input_file_name_'s kind) or, where the name given does not show it, as
  // found (host bytes); then the input's and the output's last components
  // as on disk.
  std::string shown_folder_;
  bool shown_folder_given_ = true;
  std::string shown_input_;
  std::string shown_output_;
  ConversionFiles files_;
  DryRunFileSystem dry_run_files_;  // what a dry run's conversion writes to
  engine::Conversion conversion_;
  int completed_status_ = 0;  // the status of a conversion done: 1 where its header could not be put right
  std::string table_name_;
};

}  // namespace upgrade::driver
