#include "driver/program.h"

#include <cerrno>
#include <string>

#include "driver/error_report.h"
#include "driver/file_names.h"
#include "driver/report.h"
#include "host/break_flag.h"
#include "host/file_name.h"
#include "host/lookup/host_path.h"
#include "text/upper_case.h"

namespace upgrade::driver {

using namespace console;

Program::Program(host::Terminal& terminal, host::FileSystem& file_system,
                 host::StandardOutput& standard_output, std::vector<std::string> arguments,
                 std::optional<std::string> target_directory)
    : console_(terminal),
      file_system_(file_system),
      standard_output_(standard_output),
      arguments_(std::move(arguments)),
      target_directory_(std::move(target_directory)),
      files_(file_system),
      conversion_(file_system) {}

int Program::run_program() {
  if (target_directory_) {
    try {
      if (!find_target_directory()) return EXIT_REFUSED;
    } catch (const ProgramExit& exit) {
      console_.flush();
      return exit.status;
    } catch (const BreakKey&) {
      return EXIT_BREAK;
    }
  }
  if (arguments_.empty()) {
    const int status = convert_file(std::nullopt);
    console_.flush();
    return status;
  }
  int status = EXIT_COMPLETED;
  int converted = 0, refused = 0;
  for (const std::string& argument : arguments_) {
    const int file_status = convert_file(argument);
    if (file_status == EXIT_REFUSED) {
      status = file_status;
      ++refused;
    } else if (file_status != EXIT_COMPLETED) {
      return file_status;  // a run-time error or a break
    } else {
      ++converted;
    }
  }
  if (arguments_.size() > 1) {
    try {
      show_summary(converted, refused);
    } catch (const ProgramExit& exit) {
      console_.flush();
      return exit.status;
    } catch (const BreakKey&) {
      return EXIT_BREAK;
    }
  }
  console_.flush();
  return status;
}

void Program::show_banner() {
  banner_shown_ = true;
  console_.end_line();  // the output begins with an empty line
  console_.write_text(message_text(MSG_TITLE));
  console_.end_line();
  console_.write_text(message_text(MSG_NOTICE));
  console_.end_line();
}

bool Program::find_target_directory() {
  show_banner();
  const host::FileName directory{host::NameKind::HOST, *target_directory_};
  if (directory.bytes.empty() || !file_system_.is_directory(directory)) {
    console_.write_text(message_text(MSG_NO_TARGET_DIRECTORY));
    console_.end_line();
    console_.flush();
    return false;
  }
  target_path_ = file_system_.found_name(directory).bytes;
  return true;
}

void Program::show_summary(int converted, int refused) {
  // Below the last file, as each file is below an empty line.
  console_.end_line();
  console_.write_text(message_text(MSG_SUMMARY_CONVERTED));
  console_.write_text(std::to_string(converted));
  console_.write_text(message_text(MSG_SUMMARY_REFUSED));
  console_.write_text(std::to_string(refused));
  console_.end_line();
  console_.flush();
}

int Program::convert_file(std::optional<std::string> argument) {
  argument_ = std::move(argument);
  try {
    // An empty line separates two files.
    if (banner_shown_) {
      console_.end_line();
    } else {
      show_banner();
    }
    open_files();
    const engine::ConversionState& state = conversion_.state();
    conversion_.convert_header();
    show_header(console_, state.input, state.records);
    conversion_.convert_fields();
    show_fields(console_, state.input, state.header_size);
    // The report is on the screen while the records are copied. Into a log
    // (no terminal), the copy of an input read whole into a regular file
    // waits for nothing: its report goes out with its closing line, one
    // write a file.
    if (console_.is_interactive() || !conversion_.input_read_whole() ||
        file_system_.can_wait(files_.output())) {
      console_.flush();
    }
    conversion_.copy_records();
    // Counted as the records pass, so shown after them.
    show_flags_mended(console_, state.flags_mended);
    files_.commit();
    if (const auto& output = files_.output_identity()) written_.insert(*output);
    write_name(input_name_);
    console_.write_text(message_text(MSG_JOIN));
    if (target_directory_) {
      // The directory as given, upper-cased as names are; the name after it
      // is shown as the input's kind of name is.
      std::string directory = *target_directory_;
      text::upper_case(directory);
      console_.write_host_text(join_path(directory, "", host::host_folders().syntax().separator));
    }
    write_name(output_name_);
    console_.write_text(message_text(MSG_CONVERTED));
    console_.end_line();
    // Shown with what follows it: the next file's line before its open, the
    // count line, or the end of the run, one write less a file.
    return EXIT_COMPLETED;
  } catch (const ProgramExit& exit) {
    files_.abandon_output();
    files_.release_input();
    console_.flush();
    return exit.status;
  } catch (const BreakKey&) {
    files_.abandon_output();
    files_.release_input();
    return EXIT_BREAK;
  } catch (const engine::RunTimeError& error) {
    files_.abandon_output();
    // A break while a read waited for input data: the run ends as after any
    // break, not with a report.
    if (error.site == engine::ErrorSite::READ_INPUT && error.number == EINTR && host::break_pending()) {
      const int status = end_with_break();
      console_.flush();
      return status;
    }
    console_.flush();  // the dialogue so far comes before the report
    standard_output_.write(format_runtime_error(error));
    return error.number;
  }
}

int Program::end_with_break() {
  try {
    console_.check_break();
  } catch (const BreakKey&) {
  }
  return EXIT_BREAK;
}

bool Program::open_input() {
  console_.flush();  // opening a FIFO or a device may wait
  if (files_.open_input(input_file_name_)) return true;
  console_.check_break();
  return false;
}

void Program::write_name(const std::string& name) {
  if (input_file_name_.kind == host::NameKind::HOST) {
    console_.write_host_text(name);
  } else {
    console_.write_text(name);
  }
}

void Program::refuse(MessageId message) {
  console_.write_text(message_text(message));
  console_.end_line();
  throw ProgramExit{EXIT_REFUSED};
}

void Program::open_files() {
  if (argument_) {
    // The host's bytes, whatever they are; an empty argument names no file
    // (the empty name would be the standard input).
    input_file_name_ = {host::NameKind::HOST, *argument_};
    input_name_ = input_file_name_.bytes;
    text::upper_case(input_name_);
    if (input_name_.empty() || !open_input()) refuse(MSG_NOT_FOUND);
  } else {
    for (;;) {
      console_.write_text(message_text(MSG_PROMPT));
      console_.bright_on();
      input_file_name_ = {host::NameKind::TYPED, console_.read_line()};
      console_.bright_off();
      input_name_ = input_file_name_.bytes;
      text::upper_case(input_name_);
      if (open_input()) break;
      console_.write_text(message_text(MSG_NOT_FOUND));
      console_.end_line();
    }
  }

  name_output();
  // Creating the output would empty the input: refused for the same name and
  // for any other name of the same file. In a target directory the name is
  // another file's unless it leads back to the input.
  const bool same_name = !target_directory_ && input_name_ == output_name_;
  if (same_name || files_.output_is_input()) {
    console_.write_text(message_text(MSG_DBF_REFUSED_1));
    console_.write_text(message_text(MSG_DBF_REFUSED_2));
    console_.end_line();
    refuse(MSG_DBF_REFUSED_3);
  }
  // Two names with one output, or one file named twice: the first
  // conversion stays.
  if (const auto& output = files_.output_identity(); output && written_.count(*output)) {
    refuse(MSG_WRITTEN_TWICE);
  }
  switch (conversion_.start_input(files_.input())) {
    case engine::InputCheck::DBASE2:
      break;
    case engine::InputCheck::NOT_DBASE2:
      refuse(MSG_NOT_DBASE2);
    case engine::InputCheck::HEADER_INCOMPLETE:
      refuse(MSG_HEADER_INCOMPLETE);
  }
  if (!files_.create_output()) refuse(MSG_CANNOT_CREATE);
  conversion_.start_output(files_.output());
}

void Program::name_output() {
  // The output is looked up once: the check and the creation take the name
  // found here as it stands.
  const std::string found_input = file_system_.found_name(input_file_name_).bytes;
  std::string output;
  if (target_directory_) {
    output = output_in(target_path_, found_input);
    // Shown after the directory (write_name's part of the closing line): a
    // name from the command line as the file found is named, which on Linux
    // may hold a '\\' within it; a typed one as typed.
    output_name_ = input_file_name_.kind == host::NameKind::HOST
                       ? output_in("", found_input)
                       : std::string(last_component(derive_output_name(input_name_)));
  } else {
    output_name_ = derive_output_name(input_name_);
    output = output_beside(found_input);
  }
  files_.find_output({host::NameKind::BESIDE, output});
}

}  // namespace upgrade::driver
