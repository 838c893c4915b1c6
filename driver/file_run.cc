#include "driver/file_run.h"

#include <cerrno>

#include "driver/error_report.h"
#include "driver/exit_status.h"
#include "driver/file_names.h"
#include "driver/report.h"
#include "engine/csv_export.h"
#include "host/break_flag.h"
#include "text/cp437.h"
#include "text/upper_case.h"

namespace upgrade::driver {

using namespace console;

Outcome outcome_of(Console& console, const std::function<void()>& step,
                   const std::function<void(Outcome::Kind)>& let_go) {
  using Kind = Outcome::Kind;
  try {
    step();
    return {Kind::COMPLETED, EXIT_COMPLETED, {}};
  } catch (const ProgramExit& exit) {
    if (let_go) let_go(Kind::REFUSED);
    console.flush();
    return {Kind::REFUSED, exit.status, {}};
  } catch (const BreakKey&) {
    if (let_go) let_go(Kind::BREAK);
    return {Kind::BREAK, EXIT_BREAK, {}};
  } catch (const engine::RunTimeError& error) {
    if (let_go) let_go(Kind::RUN_TIME_ERROR);
    // A break while a read waited for input data: the run ends as after any
    // break ("^C"), not with a report.
    if (error.site == engine::ErrorSite::READ_INPUT && error.number == EINTR && host::break_pending()) {
      try {
        console.check_break();
      } catch (const BreakKey&) {
      }
      console.flush();
      return {Kind::BREAK, EXIT_BREAK, {}};
    }
    console.flush();  // the dialogue so far comes before the report
    return {Kind::RUN_TIME_ERROR, error.number, format_runtime_error(error)};
  }
}

FileRun::FileRun(const RunContext& context, std::optional<std::string> argument)
    : context_(context),
      console_(context.console),
      messages_(context.messages),
      argument_(std::move(argument)),
      files_(context.file_system),
      dry_run_files_(context.file_system),
      conversion_(context.dry_run ? static_cast<host::FileSystem&>(dry_run_files_) : context.file_system) {}

Outcome FileRun::run() {
  Outcome outcome = outcome_of(
      console_, [this] { convert(); },
      [this](Outcome::Kind kind) {
        files_.abandon_output();
        // After a run-time error the run ends: the input is left as it is.
        if (kind != Outcome::Kind::RUN_TIME_ERROR) files_.release_input();
      });
  if (outcome.kind == Outcome::Kind::COMPLETED) outcome.status = completed_status_;
  return outcome;
}

void FileRun::convert() {
  open_files();
  const engine::ConversionState& state = conversion_.state();
  const bool quiet = context_.quiet;
  // An export shows the report of the dBase III file it stands for.
  const bool dbase3 = !context_.csv && context_.database == nullptr;
  if (dbase3) conversion_.convert_header();
  bool noticed = false;
  if (quiet) {
    noticed = show_record_notices(console_, messages_, state.input, state.records);
  } else {
    show_header(console_, messages_, state.input, state.records);
  }
  const std::uint16_t header_size =
      dbase3 ? conversion_.convert_fields()
             : static_cast<std::uint16_t>(engine::dbase3_header_size(state.input.fields.size()));
  if (quiet) {
    noticed = show_field_notices(console_, messages_, state.input, state.names) || noticed;
  } else {
    show_fields(console_, messages_, state.input, state.names, header_size);
  }
  // The report is on the screen while the records are copied. The copy of
  // an input read whole into a regular file waits for nothing, on a
  // terminal as into a log: its report goes out with its closing line, one
  // write a file.
  if (!conversion_.input_read_whole() ||
      (!context_.dry_run && context_.file_system.can_wait(files_.output()))) {
    console_.flush();
  }
  if (context_.database != nullptr) {
    if (!context_.dry_run) {
      const engine::SqliteDatabase::Written written =
          context_.database->write_table(table_name_, conversion_, [this] { console_.check_break(); });
      noticed = show_copy_notices(console_, messages_, {0, written.deleted}) || noticed;
      noticed = show_not_numbers(console_, messages_, written.not_numbers) || noticed;
    }
    files_.release_input();
    if (!quiet || noticed)
      show_closing_line(context_.dry_run ? messages_.MSG_CHECKED : messages_.MSG_CONVERTED);
    return;
  }
  if (context_.csv) {
    const std::size_t deleted = engine::export_csv(
        conversion_, context_.dry_run ? static_cast<host::FileSystem&>(dry_run_files_) : context_.file_system,
        files_.output());
    noticed = show_copy_notices(console_, messages_, {0, deleted}) || noticed;
  } else {
    const engine::CopiedRecords copied = conversion_.copy_records();
    // Counted as the records pass, so shown after them.
    noticed = show_copy_notices(console_, messages_, copied) || noticed;
    // Fewer records came than planned (a stream, a file that shrank): known
    // only now, so told last. An output that cannot be written again (a
    // pipe, a device) keeps the header's count that went out: the run says
    // so.
    if (const engine::Conversion::Copied& ended = conversion_.copied(); ended.count < state.records.count) {
      show_file_ends(console_, messages_, ended.count);
      noticed = true;
      if (!ended.header_rewritten) completed_status_ = EXIT_REFUSED;
    }
  }
  if (context_.dry_run) {
    files_.release_input();
  } else if (!files_.commit()) {
    // A name the output cannot take is a refusal: the run goes on.
    refuse(messages_.MSG_CANNOT_CREATE);
  }
  // A quiet run names only the files it has something to say of.
  if (!quiet || noticed)
    show_closing_line(context_.dry_run ? messages_.MSG_CHECKED : messages_.MSG_CONVERTED);
  // Shown with what follows it: the next file's line before its open, the
  // count line, or the end of the run, one write less a file.
}

void FileRun::show_closing_line(MessageText end) {
  const auto write_folder = [this] {
    if (shown_folder_.empty()) return;
    if (shown_folder_given_) {
      write_name(shown_folder_);
    } else {
      console_.write_host_text(shown_folder_);
    }
  };
  write_folder();
  console_.write_host_text(shown_input_);
  console_.write_text(messages_.MSG_JOIN);
  if (context_.database != nullptr) {
    // The database as given, and the table.
    console_.write_host_text(*context_.database_name + ":" + table_name_);
  } else if (context_.target_directory) {
    // The directory as given.
    console_.write_host_text(join_path(*context_.target_directory, "", context_.file_system.separator()));
  } else {
    write_folder();
  }
  if (context_.database == nullptr) console_.write_host_text(shown_output_);
  console_.write_text(end);
  console_.end_line();
}

bool FileRun::open_input() {
  console_.flush();  // opening a FIFO or a device may wait
  if (files_.open_input(input_file_name_)) return true;
  console_.check_break();
  return false;
}

void FileRun::write_name(const std::string& name) {
  if (input_file_name_.kind == host::NameKind::HOST) {
    console_.write_host_text(name);
  } else {
    console_.write_text(name);
  }
}

void FileRun::refuse(MessageText message) {
  console_.write_text(message);
  console_.end_line();
  // A name from the command line is named below its refusal, so that each
  // line of a batch's log tells its file; a typed one stands above it.
  if (argument_) {
    console_.write_host_text(*argument_);
    console_.write_text(messages_.MSG_NOT_CONVERTED);
    console_.end_line();
  }
  throw ProgramExit{EXIT_REFUSED};
}

void FileRun::open_files() {
  if (argument_) {
    // The host's bytes, whatever they are; an empty argument names no file
    // (the empty name would be the standard input).
    input_file_name_ = {host::NameKind::HOST, *argument_};
    input_name_ = input_file_name_.bytes;
    text::upper_case(input_name_);
    if (input_name_.empty() || !open_input()) refuse(messages_.MSG_NOT_FOUND);
  } else {
    for (;;) {
      console_.write_text(messages_.MSG_PROMPT);
      console_.bright_on();
      input_file_name_ = {host::NameKind::TYPED, console_.read_line()};
      console_.bright_off();
      input_name_ = input_file_name_.bytes;
      text::upper_case(input_name_);
      if (open_input()) break;
      console_.write_text(messages_.MSG_NOT_FOUND);
      console_.end_line();
    }
  }

  if (context_.database != nullptr) {
    // The table is named as the dBase III file would be, without its
    // extension; a table this run has written stays.
    const std::string output = derive_output_name(input_name_);
    const std::string_view name = last_component(output);
    // The standard input's output is named "DBF" alone.
    table_name_ = std::string(name.ends_with(".DBF") ? name.substr(0, name.size() - 4) : name);
    if (input_file_name_.kind == host::NameKind::TYPED) table_name_ = text::cp437_to_utf8(table_name_);
    if (context_.tables->count(table_name_) > 0) refuse(messages_.MSG_WRITTEN_TWICE);
    name_shown(context_.file_system.found_name(input_file_name_).bytes);
    check_input();
    return;
  }
  name_output();
  check_before_output();
  if (context_.dry_run) {
    conversion_.start_output(-1);  // its writes go nowhere
    return;
  }
  if (!files_.create_output()) refuse(messages_.MSG_CANNOT_CREATE);
  conversion_.start_output(files_.output());
}

void FileRun::check_before_output() {
  // Creating the output would empty the input: refused for the same name and
  // for any other name of the same file. In a target directory the name is
  // another file's unless it leads back to the input.
  const bool same_name = !context_.target_directory &&
                         input_name_ == derive_output_name(input_name_, context_.csv ? "CSV" : "DBF");
  if (same_name || files_.output_is_input()) {
    console_.write_text(messages_.MSG_DBF_REFUSED_1);
    console_.write_text(messages_.MSG_DBF_REFUSED_2);
    console_.end_line();
    if (context_.target_directory) refuse(messages_.MSG_DBF_REFUSED_3);
    console_.write_text(messages_.MSG_DBF_REFUSED_3);
    console_.end_line();
    // Without a target directory, the other way out: one.
    refuse(messages_.MSG_DBF_ELSEWHERE);
  }
  // Two names with one output, or one file named twice: the first
  // conversion stays. Judged by what the name itself holds: a link to an
  // output of this run is replaced, as it would be in a run of its own. A
  // dry run knows its outputs by their paths.
  if (const auto& output = files_.output_stamp(); output && context_.written.count(*output)) {
    refuse(messages_.MSG_WRITTEN_TWICE);
  }
  if (!files_.output_path().empty() && context_.checked.count(files_.output_path())) {
    refuse(messages_.MSG_WRITTEN_TWICE);
  }
  check_input();
  // Names like CUSTOMER.DBF repeat from disk to disk: a dBase II original
  // under the output's name is kept, in a target directory too.
  if (files_.output_holds_dbase2()) refuse(messages_.MSG_ORIGINAL_KEPT);
}

void FileRun::check_input() {
  switch (conversion_.start_input(files_.input())) {
    case engine::InputCheck::DBASE2:
      return;
    case engine::InputCheck::NOT_DBASE2:
      refuse(messages_.MSG_NOT_DBASE2);
    case engine::InputCheck::HEADER_INCOMPLETE:
      refuse(messages_.MSG_HEADER_INCOMPLETE);
  }
}

void FileRun::name_output() {
  // The output is looked up once: the check and the creation take the name
  // found here as it stands.
  const std::string found_input = context_.file_system.found_name(input_file_name_).bytes;
  const std::string_view extension = context_.csv ? "CSV" : "DBF";
  const std::string output = context_.target_directory
                                 ? output_in(context_.target_path, found_input, extension)
                                 : output_beside(found_input, extension);
  files_.find_output({host::NameKind::BESIDE, output});
  name_shown(found_input);
  shown_output_ =
      output.substr(output.find_last_of(context_.file_system.separator() == '/' ? "/" : "/\\") + 1);
}

void FileRun::name_shown(const std::string& found_input) {
  // The closing line's names: the folders as given, each last component as
  // on disk.
  const char separator = context_.file_system.separator();
  const std::string_view separators = separator == '/' ? "/" : "/\\";
  const std::string& given = input_file_name_.bytes;
  const std::size_t found_last = found_input.find_last_of(separators);
  const std::size_t found_at = found_last == std::string::npos ? 0 : found_last + 1;
  if (const auto folder = given_folder_length(given, found_input, separators)) {
    shown_folder_ = given.substr(0, *folder);
    shown_folder_given_ = true;
  } else {
    shown_folder_ = found_input.substr(0, found_at);
    shown_folder_given_ = false;
  }
  shown_input_ = found_input.substr(found_at);
}

}  // namespace upgrade::driver
