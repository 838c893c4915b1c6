// What the end-to-end tests expect to see: the texts of each program, from
// its message table, as a terminal shows them (UTF-8), and a small database
// with its conversion.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "tests/dbase2_builder.h"
#include "tests/e2e/pty_harness.h"

namespace upgrade::e2e {

struct Language {
  const char* name;  // for test names
  std::string program;
  std::string title;
  std::string prompt;
  std::string not_found;
  std::string dbf_refused_1;
  std::string dbf_refused_2;
  std::string dbf_refused_3;
  std::string cannot_create;
  std::string header_incomplete;
  std::string not_dbase2;
  std::string last_update;
  std::string record_count;
  std::string record_length;
  std::string bytes;
  std::string length_used;
  std::string more_records;
  std::string file_ends;
  std::string flags_mended;
  std::string fields_title;
  std::string field_heading;
  std::string header_size;
  std::string join;
  std::string converted;
  std::string no_target_directory;
  std::string written_twice;
  std::string summary_converted;
  std::string summary_refused;
  std::string dbf_elsewhere;
  std::string deleted;
  std::string not_converted;
  std::string checked;
  std::string summary_checked;

  // The line below a refused name from the command line.
  std::string refused(const std::string& argument) const { return argument + not_converted; }

  // "IN.DB2 => IN.DBF converted ! " for these names.
  std::string closing(const std::string& input, const std::string& output) const {
    return input + join + output + converted;
  }
  // The same after a dry run.
  std::string checked_closing(const std::string& input, const std::string& output) const {
    return input + join + output + checked;
  }
  // The line after a run of several names.
  std::string summary(int converted_files, int refused_files) const {
    return summary_converted + std::to_string(converted_files) + summary_refused +
           std::to_string(refused_files);
  }
  // The same after a dry run.
  std::string checked_summary(int checked_files, int refused_files) const {
    return summary_checked + std::to_string(checked_files) + summary_refused + std::to_string(refused_files);
  }
};

const Language& english();
const Language& german();
std::vector<Language> both_languages();

inline void PrintTo(const Language& language, std::ostream* out) { *out << language.name; }

// A database of four fields (one full row of the field table and one
// partial), dated 7 March 1988, with `records` records and the end mark.
// Its record length counts the flag byte, as real files do.
struct SampleDatabase {
  testing::Dbase2Layout layout;
  std::vector<std::uint8_t> input;
  std::vector<std::uint8_t> expected_output;
};
SampleDatabase sample_database(int records = 2);

// The same header declaring `records` records, and as many records of its
// record length, as a dBase II file and as the dBase III file it becomes.
SampleDatabase database_with(const testing::Dbase2Layout& layout, int records);

// The screen lines, trailing blanks removed, from the first report line down
// to the header-size line, for sample_database() in `language`.
std::vector<std::string> sample_report(const Language& language);

// Removes trailing blanks, as Line::text() does.
std::string trimmed(std::string text);

// The texts of the transcript lines, for comparison and failure messages.
std::vector<std::string> texts(const std::vector<Line>& lines);

}  // namespace upgrade::e2e
