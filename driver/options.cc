#include "driver/options.h"

#include <string_view>

#include "console/messages.h"
#include "driver/information.h"

namespace upgrade::driver {
namespace {

constexpr std::string_view TARGET_DIRECTORY = "target-directory";
constexpr std::string_view HELP = "help";
constexpr std::string_view VERSION = "version";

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
      const std::string_view name = body.substr(0, equals);
      // A prefix of one option only (the three begin with different letters).
      const auto is = [&](std::string_view option) { return option.starts_with(name); };
      if (name.empty()) {
        wrong(line, argument, false);
      } else if (is(TARGET_DIRECTORY)) {
        if (equals != std::string_view::npos) {
          line.target_directory = std::string(body.substr(equals + 1));
        } else if (i + 1 < arguments.size()) {
          line.target_directory = arguments[++i];
        } else {
          wrong(line, argument, true);
        }
      } else if ((is(HELP) || is(VERSION)) && equals == std::string_view::npos) {
        line.request = is(HELP) ? Request::HELP : Request::VERSION;
      } else {
        wrong(line, argument, false);
      }
    } else if (argument[1] == 't') {
      if (argument.size() > 2) {
        line.target_directory = argument.substr(2);
      } else if (i + 1 < arguments.size()) {
        line.target_directory = arguments[++i];
      } else {
        wrong(line, argument, true);
      }
    } else {
      wrong(line, argument.substr(0, 2), false);
    }
  }
  return line;
}

std::string wrong_command_line_text(const CommandLine& command_line, const console::Messages& messages) {
  const std::string_view complaint =
      command_line.directory_missing ? messages.option_needs_directory : messages.invalid_option;
  // The argument is the host's bytes, written as they are.
  return utf8_text(complaint) + command_line.wrong_argument + "\n" + utf8_text(messages.short_usage);
}

}  // namespace upgrade::driver
