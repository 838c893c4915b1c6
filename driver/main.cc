// upgrade_de and upgrade_en: convert a dBase II file into a dBase III file.
// The same on every host; host/ gives each its own streams, arguments,
// terminal and file system.
#include <string>
#include <vector>

#include "driver/information.h"
#include "driver/program.h"
#include "host/break_flag.h"
#include "host/exit_status.h"
#include "host/file_system.h"
#include "host/program_arguments.h"
#include "host/standard_streams.h"
#include "host/terminal.h"

int main(int argc, char** argv) {
  using namespace upgrade;
  if (!host::open_standard_streams()) return host::EXIT_REFUSED;
  std::vector<std::string> arguments = host::program_arguments(argc, argv);
  host::StandardOutput& standard_output = host::process_standard_output();
  // --help and --version are answered on standard output, without a run; an
  // answer that cannot be written (a full disk, a closed pipe) is a failure.
  if (const auto text = driver::information_text(arguments)) {
    if (const int error = host::write_standard_output(*text); error != 0) {
      host::report_on_standard_error(driver::program_name(argc, argv), "write error", error);
      return host::EXIT_REFUSED;
    }
    return host::EXIT_COMPLETED;
  }
  host::install_break_handling();
  const auto terminal = host::open_terminal();
  const auto file_system = host::open_file_system();
  driver::Program program(*terminal, *file_system, standard_output, std::move(arguments));
  return program.run_program();
}
