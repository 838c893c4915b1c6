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
      conversion_(context.file_system) {}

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
  // An export shows the report of the dBase III file it stands for.
  const bool dbase3 = !context_.csv && context_.database == nullptr;
  if (dbase3) conversion_.convert_header();
  show_header(console_, messages_, state.input, state.records);
  const std::uint16_t header_size =
      dbase3 ? conversion_.convert_fields()
             : static_cast<std::uint16_t>(engine::dbase3_header_size(state.input.fields.size()));
  show_fields(console_, messages_, state.input, state.names, header_size);
  // The report is on the screen while the records are copied. The copy of
  // an input read whole into a regular file waits for nothing, on a
  // terminal as into a log: its report goes out with its closing line, one
  // write a file.
  if (!conversion_.input_read_whole() || context_.file_system.can_wait(files_.output())) console_.flush();
  if (context_.database != nullptr) {
    const engine::SqliteDatabase::Written written =
        context_.database->write_table(table_name_, conversion_, [this] { console_.check_break(); });
    records_left_out_ = written.deleted;
    show_not_numbers(console_, messages_, written.not_numbers);
    files_.release_input();
    write_name(input_name_);
    console_.write_text(messages_.MSG_JOIN);
    console_.write_host_text(*context_.database_name + ":" + table_name_);
    console_.write_text(messages_.MSG_CONVERTED);
    console_.end_line();
    return;
  }
  if (context_.csv) {
    records_left_out_ = engine::export_csv(conversion_, context_.file_system, files_.output());
  } else {
    const std::size_t flags_mended = conversion_.copy_records();
    // Counted as the records pass, so shown after them.
    show_flags_mended(console_, messages_, flags_mended);
    // Fewer records came than planned (a stream, a file that shrank): known
    // only now, so told last. An output that cannot be written again (a
    // pipe, a device) keeps the header's count that went out: the run says
    // so.
    if (const engine::Conversion::Copied& copied = conversion_.copied(); copied.count < state.records.count) {
      show_file_ends(console_, messages_, copied.count);
      if (!copied.header_rewritten) completed_status_ = EXIT_REFUSED;
    }
  }
  // A name the output cannot take is a refusal: the run goes on.
  if (!files_.commit()) refuse(messages_.MSG_CANNOT_CREATE);
  write_name(input_name_);
  console_.write_text(messages_.MSG_JOIN);
  if (context_.target_directory) {
    // The directory as given, upper-cased as names are; the name after it
    // is shown as the input's kind of name is.
    std::string directory = *context_.target_directory;
    text::upper_case(directory);
    console_.write_host_text(join_path(directory, "", context_.file_system.separator()));
  }
  write_name(output_name_);
  console_.write_text(messages_.MSG_CONVERTED);
  console_.end_line();
  // Shown with what follows it: the next file's line before its open, the
  // count line, or the end of the run, one write less a file.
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
    check_input();
    return;
  }
  name_output();
  // Creating the output would empty the input: refused for the same name and
  // for any other name of the same file. In a target directory the name is
  // another file's unless it leads back to the input.
  const bool same_name = !context_.target_directory && input_name_ == output_name_;
  if (same_name || files_.output_is_input()) {
    console_.write_text(messages_.MSG_DBF_REFUSED_1);
    console_.write_text(messages_.MSG_DBF_REFUSED_2);
    console_.end_line();
    refuse(messages_.MSG_DBF_REFUSED_3);
  }
  // Two names with one output, or one file named twice: the first
  // conversion stays.
  // Judged by what the name itself holds: a link to an output of this run
  // is replaced, as it would be in a run of its own.
  if (const auto& output = files_.output_stamp(); output && context_.written.count(*output)) {
    refuse(messages_.MSG_WRITTEN_TWICE);
  }
  check_input();
  // Names like CUSTOMER.DBF repeat from disk to disk: a dBase II original
  // under the output's name is kept, in a target directory too.
  if (files_.output_holds_dbase2()) refuse(messages_.MSG_ORIGINAL_KEPT);
  if (!files_.create_output()) refuse(messages_.MSG_CANNOT_CREATE);
  conversion_.start_output(files_.output());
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
  std::string output;
  if (context_.target_directory) {
    output = output_in(context_.target_path, found_input, extension);
    // Shown after the directory (write_name's part of the closing line): a
    // name from the command line as the file found is named, which on Linux
    // may hold a '\\' within it; a typed one as typed.
    output_name_ = input_file_name_.kind == host::NameKind::HOST
                       ? output_in("", found_input, extension)
                       : std::string(last_component(derive_output_name(input_name_, extension)));
  } else {
    output_name_ = derive_output_name(input_name_, extension);
    output = output_beside(found_input, extension);
  }
  files_.find_output({host::NameKind::BESIDE, output});
}

}  // namespace upgrade::driver
