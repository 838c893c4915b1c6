// Replacing the output safely on Windows: the new file is written under a
// temporary name in the same folder and then takes the output's name in one
// step, so that a run that fails leaves any earlier file of that name as it
// was. While it exists it is held for removal (host/temporary_output.h).
#pragma once

#include <optional>
#include <string>

namespace upgrade::host::windows {

struct TemporaryFile {
  void* handle;       // open for writing; others may delete the file
  std::wstring path;  // in the folder of the output
};

// Creates a new, empty file beside `target` (UTF-16 path) under a name that
// no other file has.
std::optional<TemporaryFile> create_temporary_beside(const std::wstring& target);

// Gives the closed temporary file the name `target`. An existing target is
// replaced with ReplaceFileW, which keeps its security settings; otherwise,
// and for a link, which is replaced and never followed, the file is renamed.
// Written through to the disk before the call returns. 0 or the error
// number.
int replace_with(const std::wstring& temporary, const std::wstring& target);

}  // namespace upgrade::host::windows
