#include "driver/options.h"

#include <string_view>

#include "console/messages.h"
#include "driver/information.h"
#include "engine/sqlite_export.h"

namespace upgrade::driver {
namespace {

// The long options, in the order of LongOption.
enum LongOption : std::size_t { TARGET_DIRECTORY, HELP, VERSION, CSV, SQLITE, QUIET, DRY_RUN };
constexpr std::string_view LONG_OPTIONS[] = {"target-directory", "help",  "version", "csv",
                                             "sqlite",           "quiet", "dry-run"};

using Request = CommandLine::Request;

using Fault = CommandLine::Fault;

void wrong(CommandLine& line, std::string argument, bool directory_missing, Fault fault = Fault::UNKNOWN) {
  line.request = Request::WRONG;
  line.wrong_argument = std::move(argument);
  line.directory_missing = directory_missing;
  line.fault = directory_missing ? Fault::DIRECTORY_MISSING : fault;
}

}  // namespace

CommandLine read_command_line(const std::vector<std::string>& arguments) {
  CommandLine line;
  bool options_ended = false;
  std::string csv_argument;
  for (std::size_t i = 0; i < arguments.size() && line.request == Request::CONVERT; ++i) {
    const std::string& argument = arguments[i];
    if (options_ended || argument.size() < 2 || argument[0] != '-') {
      line.names.push_back(argument);
    } else if (argument == "--") {
      options_ended = true;
    } else if (argument[1] == '-') {
      const std::string_view body = std::string_view(argument).substr(2);
      const std::size_t equals = body.find('=');
      const std::optional<std::size_t> option = match_long_option(body.substr(0, equals), LONG_OPTIONS);
      if (option == TARGET_DIRECTORY) {
        if (equals != std::string_view::npos) {
          line.target_directory = std::string(body.substr(equals + 1));
        } else if (i + 1 < arguments.size()) {
          line.target_directory = arguments[++i];
        } else {
          wrong(line, argument, true);
        }
      } else if ((option == HELP || option == VERSION) && equals == std::string_view::npos) {
        line.request = option == HELP ? Request::HELP : Request::VERSION;
      } else if (option == CSV && equals == std::string_view::npos) {
        line.csv = true;
        csv_argument = argument;
      } else if (option == SQLITE) {
        if (!engine::sqlite_in_build()) {
          wrong(line, argument, false, Fault::NOT_IN_BUILD);
        } else if (equals != std::string_view::npos) {
          line.sqlite_file = std::string(body.substr(equals + 1));
        } else if (i + 1 < arguments.size()) {
          line.sqlite_file = arguments[++i];
        } else {
          wrong(line, argument, false, Fault::FILE_MISSING);
        }
      } else if (option == QUIET && equals == std::string_view::npos) {
        line.quiet = true;
      } else if (option == DRY_RUN && equals == std::string_view::npos) {
        line.dry_run = true;
      } else {
        // Not known, ambiguous, or an option that takes no value given one.
        wrong(line, argument, false);
      }
    } else {
      // Short options, several in one argument ("-qn"); -t takes the rest
      // of it or the next argument.
      for (std::size_t at = 1; at < argument.size(); ++at) {
        const char letter = argument[at];
        if (letter == 'q') {
          line.quiet = true;
        } else if (letter == 'n') {
          line.dry_run = true;
        } else if (letter == 't') {
          if (at + 1 < argument.size()) {
            line.target_directory = argument.substr(at + 1);
          } else if (i + 1 < arguments.size()) {
            line.target_directory = arguments[++i];
          } else {
            wrong(line, "-t", true);
          }
          break;
        } else {
          wrong(line, std::string{'-', letter}, false);
          break;
        }
      }
    }
  }
  if (line.request == Request::CONVERT && line.csv && line.sqlite_file) {
    wrong(line, csv_argument, false, Fault::CSV_OR_SQLITE);
  }
  return line;
}

std::optional<std::size_t> match_long_option(std::string_view given,
                                             std::span<const std::string_view> options) {
  if (given.empty()) return std::nullopt;
  std::optional<std::size_t> found;
  bool ambiguous = false;
  for (std::size_t i = 0; i < options.size(); ++i) {
    if (options[i] == given) return i;
    if (options[i].starts_with(given)) {
      if (found) ambiguous = true;
      found = i;
    }
  }
  return ambiguous ? std::nullopt : found;
}

std::string wrong_command_line_text(const CommandLine& command_line, const console::Messages& messages) {
  std::string_view complaint = messages.MSG_INVALID_OPTION;
  switch (command_line.fault) {
    case CommandLine::Fault::DIRECTORY_MISSING:
      complaint = messages.MSG_OPTION_NEEDS_DIRECTORY;
      break;
    case CommandLine::Fault::FILE_MISSING:
      complaint = messages.MSG_OPTION_NEEDS_FILE;
      break;
    case CommandLine::Fault::NOT_IN_BUILD:
      complaint = messages.MSG_NO_SQLITE;
      break;
    case CommandLine::Fault::CSV_OR_SQLITE:
      complaint = messages.MSG_CSV_OR_SQLITE;
      break;
    case CommandLine::Fault::UNKNOWN:
      break;
  }
  // The argument is the host's bytes, written as they are.
  return utf8_text(complaint) + command_line.wrong_argument + "\n" + utf8_text(messages.MSG_SHORT_USAGE);
}

}  // namespace upgrade::driver
