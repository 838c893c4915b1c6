// The wildcards * and ? in the arguments of a Windows console program, which
// the program expands itself (no Windows shell does). Pure text work over a
// listing of folders given by the caller, so that it is built and tested on
// every host; command_line.cc lists the folders with FindFirstFileW.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/windows/quoted_arguments.h"

namespace upgrade::host::windows {

// Whether `name` (UTF-8) matches `pattern` (UTF-8) in any letter case: '*'
// stands for any run of characters, '?' for one character, where `literal`
// (one entry per byte of the pattern) does not mark the byte as standing for
// itself. An empty `literal` marks none.
bool matches_pattern(std::string_view pattern, const std::vector<bool>& literal, std::string_view name);

// The names of the files (not folders) a folder holds, UTF-8; nothing when
// it cannot be read. The folder as the argument writes it; "." for the
// current one.
using ListFiles = std::function<std::optional<std::vector<std::string>>(const std::string& folder)>;

// Each argument with a * or ? outside quotation marks in its last component
// (after the last '\', '/' or drive colon) replaced by the files of its
// folder that match it, in the order the names sort in any letter case, each
// after the folder part as written; one that matches nothing, and every
// other argument, as it stands.
std::vector<std::string> expand_wildcards(const std::vector<CommandArgument>& arguments,
                                          const ListFiles& list);

}  // namespace upgrade::host::windows
