// The two requests a Unix user makes of any program: --help and --version.
#pragma once

#include <string>
#include <string_view>

#include "console/messages.h"
#include "driver/options.h"

namespace upgrade::driver {

// For HELP and VERSION: the usage text or the version line to write to
// standard output, in the language of `messages`, UTF-8 with LF line ends.
std::string information_text(CommandLine::Request request, const console::Messages& messages);

// A text of the message tables (code page 437) as a terminal or a pipe
// wants it: UTF-8, its line ends LF.
std::string utf8_text(std::string_view text);

// The name the program was started by, for a message on standard error: the
// last component of `argv[0]` ('/' or '\' separate), or "upgrade" without one.
std::string program_name(int argc, char** argv);

}  // namespace upgrade::driver
