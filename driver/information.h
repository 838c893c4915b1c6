// The two requests a Unix user makes of any program: --help and --version.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace upgrade::driver {

// When the only argument is "--help" or "--version": the usage text or the
// version line to write to standard output, in UTF-8 with LF line ends.
// Nothing otherwise: every other argument is a file name, and a file really
// named --help is given as ./--help.
// `arguments` are those after the program's name.
std::optional<std::string> information_text(const std::vector<std::string>& arguments);

// The name the program was started by, for a message on standard error: the
// last component of `argv[0]` ('/' or '\' separate), or "upgrade" without one.
std::string program_name(int argc, char** argv);

}  // namespace upgrade::driver
