// The file name rules: naming the output.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace upgrade::driver {

// The output's name: the extension of the last path component ('/' or '\'
// separate components) becomes `extension` (DBF, or CSV for the records as
// CSV); the first "." of that component stays and what follows it goes, and
// a component without "." gets "." and the extension; a "." that begins the
// component is part of the name (".LEDGER.DB2" gives ".LEDGER.DBF"). The
// empty name (the standard input) gives the extension alone.
std::string derive_output_name(std::string_view input_name, std::string_view extension = "DBF");

// The output's name on disk for an input found as `found_input` (a host path,
// components separated by '/'): its last component upper-cased and named by
// derive_output_name, its directories as found, so the output goes beside the
// input and every byte the upper-case rule leaves alone keeps its value.
std::string output_beside(std::string_view found_input, std::string_view extension = "DBF");

// The output's name on disk for an input found as `found_input`, in the
// directory `directory` (a host path): named as output_beside names it,
// joined to the directory by '/'.
std::string output_in(std::string_view directory, std::string_view found_input,
                      std::string_view extension = "DBF");

// `name` in `directory`: joined by `separator` unless the directory ends in
// '/' or '\' already.
std::string join_path(std::string_view directory, std::string_view name, char separator);

// The length of the folder part of the name `given` (through its last
// character among `separators`, the host's), where `found`, the path it
// found, lies in as many folders; nothing where it does not (a '|' or '\'
// that the lookup took as a separator), so that the found path's folders
// must be shown instead.
std::optional<std::size_t> given_folder_length(std::string_view given, std::string_view found,
                                               std::string_view separators);

// What follows the last '/' or '\' of `name` (all of it without one).
std::string_view last_component(std::string_view name);

}  // namespace upgrade::driver
