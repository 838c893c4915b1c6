// The file name rules: naming the output.
#pragma once

#include <string>
#include <string_view>

namespace upgrade::driver {

// The output's name: the extension of the last path component ('/' or '\'
// separate components) becomes DBF; the first "." of that component stays
// and what follows it goes, and a component without "." gets ".DBF". The
// empty name (the standard input) gives DBF.
std::string derive_output_name(std::string_view input_name);

// The output's name on disk for an input found as `found_input` (a host path,
// components separated by '/'): its last component upper-cased and named by
// derive_output_name, its directories as found, so the output goes beside the
// input and every byte the upper-case rule leaves alone keeps its value.
std::string output_beside(std::string_view found_input);

}  // namespace upgrade::driver
