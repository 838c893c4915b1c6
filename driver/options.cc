#include "driver/options.h"

#include <string_view>

#include "console/messages.h"
#include "driver/information.h"

namespace upgrade::driver {
namespace {

// The long options, in the order of LongOption.
enum LongOption : std::size_t { TARGET_DIRECTORY, HELP, VERSION, QUIET, DRY_RUN };
constexpr std::string_view LONG_OPTIONS[] = {"target-directory", "help", "version", "quiet", "dry-run"};

using Request = CommandLine::Request;

void wrong(CommandLine& line, std::string argument, bool directory_missing) {
  line.request = Request::WRONG;
  line.wrong_argument = std::move(argument);
  line.directory_missing = directory_missing;
}

}  // namespace

CommandLine read_command_line(const std::vector<std::string>& arguments) {
  CommandLine line;
  bool options_ended = false;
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
      } else if (option == QUIET && equals == std::string_view::npos) {
        line.quiet = true;
      } else if (option == DRY_RUN && equals == std::string_view::npos) {
        line.dry_run = true;
      } else {
        // Not known, ambiguous, or --help and --version with a value.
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
  const std::string_view complaint =
      command_line.directory_missing ? messages.MSG_OPTION_NEEDS_DIRECTORY : messages.MSG_INVALID_OPTION;
  // The argument is the host's bytes, written as they are.
  return utf8_text(complaint) + command_line.wrong_argument + "\n" + utf8_text(messages.MSG_SHORT_USAGE);
}

}  // namespace upgrade::driver
