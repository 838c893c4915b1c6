// Runs the whole program over arbitrary input bytes, in memory, and checks
// the outcome against the expected conversion worked out from the file
// layouts alone: a refused input leaves nothing written and shows its
// message; any other input gives exactly the expected dBase III file, and
// with --csv exactly the expected CSV.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "driver/program.h"
#include "tests/expected_conversion.h"
#include "tests/expected_exports.h"
#include "tests/fakes.h"
#include "tests/message_texts.h"
#include "tests/program_run.h"

namespace {

using upgrade::testing::CapturedOutput;
using upgrade::testing::english_text;
using upgrade::testing::FakeTerminal;
using upgrade::testing::MemoryFileSystem;
using upgrade::testing::Verdict;
using Bytes = std::vector<std::uint8_t>;

[[noreturn]] void fail(const char* what) {
  std::fprintf(stderr, "conversion check failed: %s\n", what);
  std::abort();
}

void check(bool ok, const char* what) {
  if (!ok) fail(what);
}

bool shows(const FakeTerminal& terminal, const std::string& text) {
  return terminal.output.find(text) != std::string::npos;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const Bytes input(data, data + size);
  MemoryFileSystem fs;
  fs.files["FUZZ.DB2"] = input;
  // For inputs of odd length every write stores only part of what it is
  // given, so that the writer's continuation meets every block boundary; the
  // output must not change.
  if (size % 2 == 1) fs.max_write = 1 + size % 7919;
  FakeTerminal terminal(false);
  CapturedOutput standard_output;
  const int status = upgrade::testing::run_program(terminal, fs, standard_output, {"fuzz.db2"});
  check(standard_output.text().empty(), "a report on the standard output");

  const upgrade::testing::ExpectedConversion expected = upgrade::testing::expected_conversion(input);
  if (expected.verdict != Verdict::CONVERTED) {
    check(status == 1, "a refused input ended with another status");
    check(fs.created.empty() && fs.files.size() == 1, "a refused input left an output");
    check(fs.writes == 0, "a refused input wrote");
    check(shows(terminal, english_text(expected.verdict == Verdict::NOT_DBASE2
                                           ? &upgrade::console::Messages::MSG_NOT_DBASE2
                                           : &upgrade::console::Messages::MSG_HEADER_INCOMPLETE)),
          "the wrong refusal");
    check(shows(terminal, "\nfuzz.db2" + english_text(&upgrade::console::Messages::MSG_NOT_CONVERTED) + "\n"),
          "the refused name is not named");
    return 0;
  }
  check(status == 0, "a whole header did not convert");
  check(shows(terminal, "FUZZ.DB2" + english_text(&upgrade::console::Messages::MSG_JOIN) + "FUZZ.DBF" +
                            english_text(&upgrade::console::Messages::MSG_CONVERTED)),
        "no closing line");
  const auto found = fs.files.find("FUZZ.DBF");
  if (found == fs.files.end()) fail("no output");
  const Bytes& out = found->second;
  check(out.size() == expected.output.size(), "output length");
  check(std::equal(out.begin(), out.begin() + 32, expected.output.begin()), "fixed header");
  check(out == expected.output, "output bytes");
  // A notice for each way the output departs from the header's words, with
  // the output's number, and none where it does not.
  const unsigned counted = input[1] | input[2] << 8;
  const unsigned stored = input[6] | input[7] << 8;
  // The text, the number and the line's end (the dialogue without a
  // terminal ends lines in LF).
  const auto notice = [&](upgrade::testing::Message text, unsigned number) {
    return english_text(text) + std::to_string(number) + "\n";
  };
  using upgrade::console::Messages;
  check(shows(terminal, notice(&Messages::MSG_LENGTH_USED, expected.record_length)) ==
            (expected.record_length != stored),
        "the length notice");
  check(shows(terminal, notice(&Messages::MSG_MORE_RECORDS, expected.record_count)) ==
            (expected.record_count > counted),
        "the notice of more records");
  check(shows(terminal, notice(&Messages::MSG_EARLY_END_MARK, expected.record_count)) ==
            expected.early_end_mark,
        "the notice of an early end mark");
  check(shows(terminal, english_text(&Messages::MSG_BYTES_LEFT) + std::to_string(expected.bytes_left) +
                            "\n") == (expected.bytes_left > 0),
        "the notice of bytes left");
  check(shows(terminal, notice(&Messages::MSG_FILE_ENDS, expected.record_count)) ==
            (expected.record_count < counted && !expected.early_end_mark),
        "the notice of a file that ends early");
  check(shows(terminal, notice(&Messages::MSG_FLAGS_MENDED, static_cast<unsigned>(expected.flags_mended))) ==
            (expected.flags_mended > 0),
        "the notice of mended flags");
  // The records the output marks deleted, counted there by its own header's
  // words (count, size, length).
  const std::size_t records = out[4] | out[5] << 8, header_size = out[8] | out[9] << 8,
                    length = out[10] | out[11] << 8;
  unsigned deleted = 0;
  for (std::size_t r = 0; length > 0 && r < records && header_size + r * length < out.size(); ++r) {
    deleted += out[header_size + r * length] == '*';
  }
  check(shows(terminal, notice(&Messages::MSG_DELETED, deleted)) == (deleted > 0),
        "the notice of deleted records");

  // The same input as CSV.
  MemoryFileSystem csv_fs;
  csv_fs.files["FUZZ.DB2"] = input;
  if (size % 2 == 1) csv_fs.max_write = 1 + size % 7919;
  FakeTerminal csv_terminal(false);
  upgrade::driver::CommandLine line = upgrade::testing::convert_command({"fuzz.db2"});
  line.csv = true;
  upgrade::driver::Program csv_program(line,
                                       upgrade::testing::program_host(csv_terminal, csv_fs, standard_output),
                                       upgrade::console::ENGLISH_MESSAGES);
  check(csv_program.run() == 0, "the CSV export did not complete");
  const auto csv = csv_fs.files.find("FUZZ.CSV");
  if (csv == csv_fs.files.end()) fail("no CSV");
  check(std::string(csv->second.begin(), csv->second.end()) == upgrade::testing::expected_csv(input),
        "CSV bytes");
  return 0;
}
