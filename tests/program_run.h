// A whole run of the program in-process, as main.cc starts one for a command
// line's names and target directory: on the host pieces given (the fakes, or
// a real file system).
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "console/messages.h"
#include "driver/options.h"
#include "driver/program.h"

namespace upgrade::testing {

inline driver::ProgramHost program_host(host::Terminal& terminal, host::FileSystem& file_system,
                                        host::StandardOutput& standard_output) {
  return {terminal, file_system, standard_output};
}

inline driver::CommandLine convert_command(std::vector<std::string> names,
                                           std::optional<std::string> target_directory = std::nullopt) {
  driver::CommandLine command_line;
  command_line.names = std::move(names);
  command_line.target_directory = std::move(target_directory);
  return command_line;
}

// The exit status of the run, in the language of `messages`.
inline int run_program(host::Terminal& terminal, host::FileSystem& file_system,
                       host::StandardOutput& standard_output, std::vector<std::string> names,
                       std::optional<std::string> target_directory = std::nullopt,
                       const console::Messages& messages = console::ENGLISH_MESSAGES) {
  driver::Program program(convert_command(std::move(names), std::move(target_directory)),
                          program_host(terminal, file_system, standard_output), messages);
  return program.run();
}

}  // namespace upgrade::testing
