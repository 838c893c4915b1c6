#include "driver/program.h"

#include <string>

#include "console/messages.h"
#include "driver/exit_status.h"

namespace upgrade::driver {

using namespace console;

Program::Program(CommandLine command_line, const ProgramHost& host, const console::Messages& messages)
    : command_line_(std::move(command_line)), host_(host), messages_(messages), console_(host.terminal) {}

int Program::run() {
  if (command_line_.target_directory) {
    const Outcome found = outcome_of(console_, [this] { find_target_directory(); });
    if (found.kind != Outcome::Kind::COMPLETED) return end_with(found);
  }
  // A dry run leaves the database as it is, made or not.
  if (command_line_.sqlite_file && !command_line_.dry_run) {
    const Outcome opened = outcome_of(console_, [this] { open_database(); });
    if (opened.kind != Outcome::Kind::COMPLETED) return end_with(opened);
  }
  const std::vector<std::string>& names = command_line_.names;
  if (names.empty()) {
    const int status = end_with(convert_file(std::nullopt));
    console_.flush();
    return status;
  }
  int status = EXIT_COMPLETED;
  int converted = 0, refused = 0;
  for (const std::string& name : names) {
    const Outcome outcome = convert_file(name);
    if (outcome.kind == Outcome::Kind::REFUSED) {
      status = outcome.status;
      ++refused;
    } else if (outcome.kind != Outcome::Kind::COMPLETED) {
      return end_with(outcome);  // a run-time error or a break
    } else {
      ++converted;
      if (outcome.status != EXIT_COMPLETED) status = outcome.status;
    }
  }
  if (names.size() > 1) {
    const Outcome counted = outcome_of(console_, [&] { show_summary(converted, refused); });
    if (counted.kind != Outcome::Kind::COMPLETED) return end_with(counted);
  }
  console_.flush();
  return status;
}

int Program::end_with(const Outcome& outcome) {
  if (outcome.kind == Outcome::Kind::RUN_TIME_ERROR) host_.standard_output.write(outcome.report);
  return outcome.status;
}

void Program::show_banner() {
  banner_shown_ = true;
  if (command_line_.quiet) return;
  console_.end_line();  // the output begins with an empty line
  console_.write_text(messages_.MSG_TITLE);
  console_.end_line();
  console_.write_text(messages_.MSG_NOTICE);
  console_.end_line();
}

void Program::find_target_directory() {
  show_banner();
  const host::FileName directory{host::NameKind::HOST, *command_line_.target_directory};
  if (directory.bytes.empty() || !host_.file_system.is_directory(directory)) {
    console_.write_text(messages_.MSG_NO_TARGET_DIRECTORY);
    console_.end_line();
    throw ProgramExit{EXIT_REFUSED};
  }
  target_path_ = host_.file_system.found_name(directory).bytes;
}

void Program::open_database() {
  if (!banner_shown_) show_banner();
  const engine::SqliteDatabase::Opened opened = database_.open(*command_line_.sqlite_file);
  if (opened == engine::SqliteDatabase::Opened::OK) return;
  console_.write_text(opened == engine::SqliteDatabase::Opened::NOT_A_DATABASE
                          ? messages_.MSG_NOT_SQLITE
                          : messages_.MSG_CANNOT_OPEN_SQLITE);
  console_.end_line();
  throw ProgramExit{EXIT_REFUSED};
}

void Program::show_summary(int converted, int refused) {
  // Below the last file, as each file is below an empty line.
  if (!command_line_.quiet) console_.end_line();
  console_.write_text(command_line_.dry_run ? messages_.MSG_SUMMARY_CHECKED
                                            : messages_.MSG_SUMMARY_CONVERTED);
  console_.write_text(std::to_string(converted));
  console_.write_text(messages_.MSG_SUMMARY_REFUSED);
  console_.write_text(std::to_string(refused));
  console_.end_line();
  console_.flush();
}

Outcome Program::convert_file(std::optional<std::string> argument) {
  // An empty line separates two files.
  const Outcome begun = outcome_of(console_, [this] {
    if (banner_shown_) {
      if (!command_line_.quiet) console_.end_line();
    } else {
      show_banner();
    }
  });
  if (begun.kind != Outcome::Kind::COMPLETED) return begun;
  const bool sqlite = command_line_.sqlite_file.has_value();
  const RunContext context{.console = console_,
                           .messages = messages_,
                           .file_system = host_.file_system,
                           .target_directory = command_line_.target_directory,
                           .target_path = target_path_,
                           .written = written_,
                           .checked = checked_,
                           .quiet = command_line_.quiet,
                           .dry_run = command_line_.dry_run,
                           .csv = command_line_.csv,
                           .database = sqlite ? &database_ : nullptr,
                           .database_name = sqlite ? &*command_line_.sqlite_file : nullptr,
                           .tables = &tables_};
  FileRun file(context, std::move(argument));
  const Outcome outcome = file.run();
  if (outcome.kind == Outcome::Kind::COMPLETED) {
    if (sqlite) {
      tables_.insert(file.table_name());
    } else if (command_line_.dry_run) {
      if (!file.output_path().empty()) checked_.insert(file.output_path());
    } else if (const auto& output = file.output_stamp()) {
      written_.insert(*output);
    }
  }
  return outcome;
}

}  // namespace upgrade::driver
