// upgrade_de and upgrade_en: convert a dBase II file into a dBase III file.
// The same on every host; host/ gives each its own streams, arguments,
// terminal and file system.
#include <string>
#include <vector>

#include "console/messages.h"
#include "driver/exit_status.h"
#include "driver/information.h"
#include "driver/options.h"
#include "driver/program.h"
#include "host/break_flag.h"
#include "host/file_system.h"
#include "host/program_arguments.h"
#include "host/standard_streams.h"
#include "host/terminal.h"

int main(int argc, char** argv) {
  using namespace upgrade;
  // The program's language, built in with console/language_LANGUAGE.cc.
  const console::Messages& messages = console::program_messages();
  if (!host::open_standard_streams()) return driver::EXIT_REFUSED;
  driver::CommandLine command_line = driver::read_command_line(host::program_arguments(argc, argv));
  host::StandardOutput& standard_output = host::process_standard_output();
  // --help and --version are answered on standard output, a wrong command
  // line on standard error, without a run; an answer that cannot be written
  // (a full disk, a closed pipe) is a failure.
  switch (command_line.request) {
    case driver::CommandLine::Request::CONVERT:
      break;
    case driver::CommandLine::Request::HELP:
    case driver::CommandLine::Request::VERSION:
      if (const int error =
              host::write_standard_output(driver::information_text(command_line.request, messages));
          error != 0) {
        host::report_on_standard_error(driver::program_name(argc, argv), "write error", error);
        return driver::EXIT_REFUSED;
      }
      return driver::EXIT_COMPLETED;
    case driver::CommandLine::Request::WRONG:
      host::process_standard_error().write(driver::wrong_command_line_text(command_line, messages));
      return driver::EXIT_USAGE;
  }
  host::install_break_handling();
  const auto terminal = host::open_terminal();
  const auto file_system = host::open_file_system();
  const driver::ProgramHost program_host{*terminal, *file_system, standard_output};
  driver::Program program(std::move(command_line), program_host, messages);
  return program.run();
}
