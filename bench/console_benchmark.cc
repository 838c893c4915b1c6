// The terminal calls of whole runs: how many writes and window-size queries
// the console makes on the sample database and on a table of 32 fields,
// with the name on the command line and typed at the prompt. Each write is
// one write(2) of the real terminal and each query one TIOCGWINSZ ioctl, so
// the counters are the system calls that a run costs on a terminal line.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "driver/exit_status.h"
#include "driver/program.h"
#include "examples/sample_database.h"
#include "host/file_system.h"
#include "host/standard_streams.h"
#include "host/terminal.h"
#include "tests/fakes.h"
#include "tests/program_run.h"

namespace upgrade {
namespace {

using testing::CountingFiles;
using testing::CountingTerminal;
using testing::NoOutput;

// A dBase II file of 32 character fields of 8 bytes and 10 records.
std::vector<std::uint8_t> thirty_two_fields() {
  constexpr int FIELDS = 32, LENGTH = 8, RECORDS = 10;
  std::vector<std::uint8_t> file(521, 0);
  file[0] = 0x02;
  file[1] = RECORDS;
  file[3] = 12;  // month, day, year
  file[4] = 20;
  file[5] = 84;
  file[6] = (FIELDS * LENGTH + 1) & 0xFF;  // the record length
  file[7] = (FIELDS * LENGTH + 1) >> 8;
  for (int f = 0; f < FIELDS; ++f) {
    std::uint8_t* descriptor = &file[8 + 16 * f];
    const std::string name = "FIELD" + std::to_string(f + 1);
    std::memcpy(descriptor, name.data(), name.size());
    descriptor[11] = 'C';
    descriptor[12] = LENGTH;
  }
  file[8 + 16 * FIELDS] = 0x0D;
  for (int r = 0; r < RECORDS; ++r) {
    file.push_back(' ');
    file.insert(file.end(), FIELDS * LENGTH, static_cast<std::uint8_t>('A' + r));
  }
  file.push_back(0x1A);
  return file;
}

void run(benchmark::State& state, const std::vector<std::uint8_t>& input, const std::string& command_line,
         const std::string& keys) {
  int writes = 0, width_queries = 0;
  std::size_t bytes = 0;
  for (auto _ : state) {
    CountingTerminal terminal(keys);
    CountingFiles files(input);
    NoOutput standard_output;
    {
      std::vector<std::string> arguments;
      if (!command_line.empty()) arguments.push_back(command_line);
      if (testing::run_program(terminal, files, standard_output, arguments) != driver::EXIT_COMPLETED) {
        state.SkipWithError("the run did not complete");
        return;
      }
    }
    writes = terminal.writes;
    width_queries = terminal.width_queries;
    bytes = terminal.bytes_written;
  }
  state.counters["writes"] = writes;
  state.counters["width_queries"] = width_queries;
  state.counters["bytes"] = static_cast<double>(bytes);
}

void BM_Sample(benchmark::State& state) { run(state, examples::sample_database(), "customers.db2", ""); }
void BM_SampleTyped(benchmark::State& state) {
  run(state, examples::sample_database(), "", "customers.db2\r");
}
void BM_ThirtyTwoFields(benchmark::State& state) { run(state, thirty_two_fields(), "fields.db2", ""); }

BENCHMARK(BM_Sample)->Name("Run/sample");
BENCHMARK(BM_SampleTyped)->Name("Run/sample_name_typed");
BENCHMARK(BM_ThirtyTwoFields)->Name("Run/32_fields");

}  // namespace
}  // namespace upgrade

BENCHMARK_MAIN();
