// The command line's options, taken as getopt_long takes them, and the
// names beside them.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "console/messages.h"

namespace upgrade::driver {

struct CommandLine {
  enum class Request {
    CONVERT,  // convert the names (none: ask for one)
    HELP,     // --help
    VERSION,  // --version
    WRONG,    // an option not known, ambiguous or without its directory: usage, nothing converted
  };
  Request request = Request::CONVERT;
  // -t DIR, -tDIR, --target-directory=DIR, --target-directory DIR; the
  // last one given counts.
  std::optional<std::string> target_directory;
  // --csv: the records as CSV (NAME.CSV) in place of the dBase III file.
  bool csv = false;
  // --sqlite=FILE, --sqlite FILE: the records into the SQLite database
  // FILE, one table an input; the last one given counts.
  std::optional<std::string> sqlite_file;
  // -q, --quiet: no banner, no report of a file converted without a notice.
  bool quiet = false;
  // -n, --dry-run: each file read and checked as a run does, nothing written.
  bool dry_run = false;
  // Every argument that is no option, in the order given.
  std::vector<std::string> names;
  // For WRONG: the argument at fault, and what is wrong with it: it lacks
  // its directory or its file, it is --sqlite in a build without SQLite, or
  // --csv and --sqlite are both given (else it is not known, or takes no
  // value).
  enum class Fault { UNKNOWN, DIRECTORY_MISSING, FILE_MISSING, NOT_IN_BUILD, CSV_OR_SQLITE };
  std::string wrong_argument;
  bool directory_missing = false;
  Fault fault = Fault::UNKNOWN;
};

// Reads `arguments` (those after the program's name, the host's bytes) as
// getopt_long does: options may stand before, between and after the names;
// "--" ends them, so that every later argument is a name; "-" alone and the
// empty argument are names; a long option may be shortened as
// match_long_option says, and an ambiguous one is wrong. The first of --help,
// --version and a wrong option decides the request; --sqlite where the build
// has no SQLite, and --csv with --sqlite, are wrong.
CommandLine read_command_line(const std::vector<std::string>& arguments);

// Which of `options` (long option names, without "--") the name `given`
// stands for, as getopt_long decides: the option of that very name, else the
// one option it is a prefix of. Nothing for no option, and for a prefix of
// several (ambiguous) or the empty name.
std::optional<std::size_t> match_long_option(std::string_view given,
                                             std::span<const std::string_view> options);

// The text for standard error after a wrong command line, in the program's
// language (`messages`), UTF-8 with LF line ends.
std::string wrong_command_line_text(const CommandLine& command_line, const console::Messages& messages);

}  // namespace upgrade::driver
