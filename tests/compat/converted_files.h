// The files the compatibility tests convert, and runs of the real program
// over copies of them.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "tests/detached_run.h"
#include "tests/temp_dir.h"

namespace upgrade::compat {

// The seven real dBase II files, in tests/data/realdata.
std::filesystem::path real_data_dir();
extern const std::vector<std::string> REAL_FILES;

std::filesystem::path sample_file();  // examples/CUSTOMERS.DB2
// Where the file of that name comes from: the sample's name gives the
// sample, every other name a real file.
std::filesystem::path source_of(const std::string& name);
// The name the program gives the output of that input: the extension DBF.
std::string output_name_of(const std::string& name);

using testing::TempDir;

using testing::DetachedRun;

// Runs upgrade_en in dir with the argument name, in a session of its own (so
// with no controlling terminal) and with /dev/null as standard input.
DetachedRun run_upgrade_en(const std::filesystem::path& dir, const std::string& name);
// The same with the file `name` read through a pipe (cat NAME | upgrade_en
// -t . /dev/stdin), its output STDIN.DBF then renamed to `output`.
DetachedRun run_upgrade_en_through_a_pipe(const std::filesystem::path& dir, const std::string& name,
                                          const std::string& output);
// The same with the arguments `arguments`.
DetachedRun run_upgrade_en(const std::filesystem::path& dir, const std::vector<std::string>& arguments);

// Copies the named input into dir and converts it there.
DetachedRun convert_copy(const std::string& name, const TempDir& dir);

// A reader's output split into its lines, without their line ends.
std::vector<std::string> lines_of(const std::string& text);
// The rows of the COPY block of pgdbf's output.
std::vector<std::string> copied_rows(const std::string& output);

}  // namespace upgrade::compat
