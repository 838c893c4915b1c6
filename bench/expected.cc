// Writes the output that converting a file must give, by the rule every test
// suite checks against (tests/expected_conversion.h), so that the benchmarks
// check the outputs they time. With HEADER_BYTES only the first so many bytes
// of the input are read: for an input too large to hold, the header part of
// the expected output (the records follow as the input holds them).
//
// usage: bench_expected INPUT OUTPUT [HEADER_BYTES]; status 1 for a refused
// input, 2 for a failure.
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "tests/expected_conversion.h"

int main(int argc, char** argv) {
  if (argc != 3 && argc != 4) {
    std::fprintf(stderr, "usage: %s INPUT OUTPUT [HEADER_BYTES]\n", argv[0]);
    return 2;
  }
  const long limit = argc == 4 ? std::strtol(argv[3], nullptr, 10) : -1;
  std::FILE* in = std::fopen(argv[1], "rb");
  if (in == nullptr) {
    std::perror(argv[1]);
    return 2;
  }
  upgrade::testing::Bytes input;
  std::vector<std::uint8_t> block(1 << 16);
  for (;;) {
    std::size_t want = block.size();
    if (limit >= 0) want = std::min(want, static_cast<std::size_t>(limit) - input.size());
    if (want == 0) break;
    const std::size_t got = std::fread(block.data(), 1, want, in);
    input.insert(input.end(), block.begin(), block.begin() + static_cast<std::ptrdiff_t>(got));
    if (got < want) break;
  }
  std::fclose(in);
  // A header read alone is judged as a stream's, which keeps the header's
  // record count and length: the records that follow it are the script's
  // to check.
  using upgrade::testing::Reading;
  const auto expected =
      upgrade::testing::expected_conversion(input, limit >= 0 ? Reading::STREAM : Reading::FILE);
  if (expected.verdict != upgrade::testing::Verdict::CONVERTED) return 1;
  std::FILE* out = std::fopen(argv[2], "wb");
  if (out == nullptr ||
      std::fwrite(expected.output.data(), 1, expected.output.size(), out) != expected.output.size() ||
      std::fclose(out) != 0) {
    std::perror(argv[2]);
    return 2;
  }
  return 0;
}
