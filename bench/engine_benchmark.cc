// Throughput of the whole conversion (header, fields, record copy) over an
// in-memory file layer, against the same streams moving the header's bytes
// and then the records one byte at a time through read_byte and write_byte:
// on the largest dBase II file that occurs in practice (65535 records of 1000
// bytes), on one of 65535 short records, and on a typical small real file.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "engine/block_streams.h"
#include "engine/conversion.h"
#include "tests/byte_reader.h"
#include "tests/fakes.h"

namespace upgrade::engine {
namespace {

using testing::CountingFiles;

// A dBase II file of `count` records of `length` bytes (the flag byte
// counted in), character fields of up to 250 bytes filling each record, random
// record bytes, and the end mark.
std::vector<std::uint8_t> make_input(std::uint16_t count, std::uint16_t length) {
  std::vector<std::uint8_t> input(DBASE2_HEADER_SIZE + std::size_t{count} * length + 1);
  std::mt19937 random(1984);
  for (auto& byte : input) byte = static_cast<std::uint8_t>(random());
  std::fill_n(input.begin(), DBASE2_HEADER_SIZE, 0);
  input[0] = DBASE2_VERSION;
  input[1] = static_cast<std::uint8_t>(count & 0xFF);
  input[2] = static_cast<std::uint8_t>(count >> 8);
  input[3] = 8;  // month, day, year
  input[4] = 27;
  input[5] = 84;
  input[6] = static_cast<std::uint8_t>(length & 0xFF);
  input[7] = static_cast<std::uint8_t>(length >> 8);
  std::size_t place = 8;
  for (int left = length - 1, f = 0; left > 0; ++f, place += 16) {
    const int width = std::min(left, 250);
    input[place] = 'F';
    input[place + 1] = static_cast<std::uint8_t>('A' + f);
    input[place + 11] = 'C';
    input[place + 12] = static_cast<std::uint8_t>(width);
    left -= width;
  }
  input[place] = FIELD_TERMINATOR;
  input.back() = END_OF_DATA;
  return input;
}

std::vector<std::uint8_t> read_real_file(const char* name) {
  std::vector<std::uint8_t> input;
  if (std::FILE* file = std::fopen((std::string(UPGRADE_REAL_DATA_DIR) + "/" + name).c_str(), "rb")) {
    for (int c; (c = std::fgetc(file)) != EOF;) input.push_back(static_cast<std::uint8_t>(c));
    std::fclose(file);
  }
  return input;
}

// The fields of a dBase II header: the descriptors before the terminator.
std::size_t field_count(const std::vector<std::uint8_t>& input) {
  std::size_t count = 0;
  while (8 + 16 * count < input.size() && input[8 + 16 * count] != FIELD_TERMINATOR) ++count;
  return count;
}

// The inputs by the benchmark's argument.
const std::vector<std::uint8_t>& input_of(std::int64_t which) {
  static const std::vector<std::uint8_t> largest = make_input(65535, 1000);
  static const std::vector<std::uint8_t> short_records = make_input(65535, 10);
  static const std::vector<std::uint8_t> real = read_real_file("TENANT.DB2");
  return which == 0 ? largest : which == 1 ? short_records : real;
}

// The whole conversion: its output's size.
std::size_t convert(CountingFiles& files) {
  Conversion conversion(files);
  if (conversion.start_input(3) != InputCheck::DBASE2) return 0;
  conversion.start_output(4);
  conversion.convert_header();
  conversion.convert_fields();
  conversion.copy_records();
  return files.written;
}

// The same blocks read and written, the header's bytes and then the records
// moved one at a time.
std::size_t byte_loop(CountingFiles& files, const std::vector<std::uint8_t>& input) {
  const std::size_t header_size = 32 * field_count(input) + 33;
  const std::size_t declared =
      static_cast<std::size_t>(input[1] | input[2] << 8) * (input[6] | input[7] << 8);
  testing::ByteReader reader(files);
  BlockWriter writer(files);
  reader.attach(3);
  writer.attach(4);
  reader.start();
  writer.start();
  for (std::size_t i = 0; i < header_size; ++i) writer.write_byte(reader.data()[i % DBASE2_HEADER_SIZE]);
  reader.jump_to(DBASE2_HEADER_SIZE);
  for (std::size_t i = 0; i < declared && !reader.at_end(); ++i) writer.write_byte(reader.read_byte());
  writer.write_byte(END_OF_DATA);
  writer.finish();
  return files.written;
}

template <bool BYTE_LOOP>
void BM_Conversion(benchmark::State& state) {
  const std::vector<std::uint8_t>& input = input_of(state.range(0));
  if (input.empty()) {
    state.SkipWithError("no input (the real file is missing)");
    return;
  }
  const std::size_t records = static_cast<std::size_t>(input[1] | input[2] << 8) * (input[6] | input[7] << 8);
  const std::size_t expected = 32 * field_count(input) + 33 + records + 1;
  for (auto _ : state) {
    CountingFiles files(input);
    const std::size_t written = BYTE_LOOP ? byte_loop(files, input) : convert(files);
    benchmark::DoNotOptimize(files.last_byte);
    if (written != expected || files.last_byte != END_OF_DATA) {
      state.SkipWithError("the output is not the header, the records and the end mark");
      return;
    }
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * input.size()));
}

// Arguments: 0 the largest file (65535 records of 1000 bytes), 1 65535
// records of 10 bytes, 2 TENANT.DB2 (14 records of 371 bytes).
BENCHMARK(BM_Conversion<false>)->Name("Conversion")->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Conversion<true>)->Name("ConversionByteLoop")->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace upgrade::engine

BENCHMARK_MAIN();
