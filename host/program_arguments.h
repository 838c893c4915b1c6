// The program's command-line arguments as the host gives them, after the
// program's name, each one whole. Each host has its own source.
#pragma once

#include <string>
#include <vector>

namespace upgrade::host {

// POSIX: the shell has split and unquoted the command line, so `argv` is
// taken as it is. Windows: the process's command line, UTF-8 from its UTF-16
// form, after the program's name, split by split_command_line
// (host/windows/quoted_arguments.h), its wildcards expanded
// (host/windows/wildcards.h); `argc` and `argv` are not used.
std::vector<std::string> program_arguments(int argc, char** argv);

}  // namespace upgrade::host
