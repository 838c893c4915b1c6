// The record copy moves bytes in runs between the two blocks. On random
// inputs it must give exactly what a byte-at-a-time copy gives: the same
// output, the same block writes, and the same reads and writes in the same
// order (which decides what a failing file call leaves behind).
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "engine/block_streams.h"
#include "engine/conversion.h"
#include "tests/byte_reader.h"
#include "tests/dbase2_builder.h"
#include "tests/expected_conversion.h"
#include "tests/fakes.h"

namespace upgrade::engine {
namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr std::uint64_t BASE_SEED = 0x5EED1984;
constexpr std::size_t BLOCK = BLOCK_SIZE;

// One input and one output in memory, with every read and write logged in
// order, and an optional failure of the nth call.
class LoggingFileSystem : public host::FileSystem {
 public:
  struct Call {
    char operation;  // 'R' or 'W'
    std::size_t count;
    bool operator==(const Call&) const = default;
  };

  explicit LoggingFileSystem(Bytes in) : input(std::move(in)) {}

  std::optional<host::FileHandle> open_input(const host::FileName&) override { return INPUT; }
  host::FileName found_name(const host::FileName& name) override { return name; }
  host::OutputName find_output(const host::FileName& name, host::FileHandle) override {
    host::OutputName output;
    output.path = name.bytes;
    return output;
  }
  bool create_output(host::OutputName& output) override {
    output.file = OUTPUT;
    return true;
  }

  host::IoResult read(host::FileHandle file, std::uint8_t* buffer, std::size_t count) override {
    EXPECT_EQ(file, INPUT);
    if (++calls == fail_call) return {0, EIO};
    const std::size_t n = std::min(count, input.size() - offset);
    std::copy_n(input.begin() + static_cast<std::ptrdiff_t>(offset), n, buffer);
    offset += n;
    log.push_back({'R', n});
    return {n, 0};
  }

  host::IoResult write(host::FileHandle file, const std::uint8_t* buffer, std::size_t count) override {
    EXPECT_EQ(file, OUTPUT);
    if (++calls == fail_call) return {0, ENOSPC};
    const std::size_t n = std::min(count, max_write);
    output.insert(output.end(), buffer, buffer + n);
    log.push_back({'W', n});
    return {n, 0};
  }

  int close(host::FileHandle) override { return 0; }

  static constexpr host::FileHandle INPUT = 3, OUTPUT = 4;
  Bytes input;
  std::size_t offset = 0;
  Bytes output;
  std::vector<Call> log;
  int calls = 0;
  int fail_call = 0;  // 0: nothing fails
  std::size_t max_write = SIZE_MAX;
};

struct Case {
  Bytes input;  // its header words at 1 and 6 hold these two
  std::uint16_t record_count;
  std::uint16_t record_length;
  std::size_t header_size;  // output bytes pending before the copy
};

struct CopyRun {
  Bytes output;
  std::vector<LoggingFileSystem::Call> log;
  std::optional<engine::ErrorSite> failure;
};

// The header bytes the writer holds before the copy; their values do not matter.
Bytes header_of(std::size_t size) {
  Bytes header(size);
  for (std::size_t i = 0; i < size; ++i) header[i] = static_cast<std::uint8_t>(0xA0 + i % 37);
  return header;
}

// Sets the streams up as the header conversion leaves them, then copies,
// either with the program's copy or with `byte_loop`, and ends the output as
// the record copy does.
template <typename Copy>
CopyRun run_copy(const Case& c, int fail_call, std::size_t max_write, Copy copy) {
  LoggingFileSystem fs(c.input);
  fs.max_write = max_write;
  testing::ByteReader reader(fs);
  BlockWriter writer(fs);
  reader.attach(LoggingFileSystem::INPUT);
  writer.attach(LoggingFileSystem::OUTPUT);
  reader.start();
  writer.start();
  for (std::uint8_t byte : header_of(c.header_size)) writer.write_byte(byte);
  reader.jump_to(DBASE2_HEADER_SIZE);
  fs.fail_call = fail_call;
  CopyRun run;
  try {
    copy(reader, writer, std::size_t{c.record_count} * c.record_length);
    writer.write_byte(END_OF_DATA);
    writer.finish();
  } catch (const engine::RunTimeError& error) {
    run.failure = error.site;
  }
  run.output = fs.output;
  run.log = fs.log;
  return run;
}

// Each byte moved on its own through read_byte and write_byte.
void byte_loop(testing::ByteReader& reader, BlockWriter& writer, std::size_t declared) {
  for (std::size_t i = 0; i < declared && !reader.at_end(); ++i) writer.write_byte(reader.read_byte());
}

void program_copy(BlockReader& reader, BlockWriter& writer, std::size_t declared) {
  copy_bytes(reader, writer, declared, [](std::uint8_t*, std::size_t) {});
}

// What the output must hold: the header the writer held, then the bytes
// asked for, record count × record length from offset 521, as far as the
// input holds them, then one 0x1A.
Bytes expected_output(const Case& c) {
  Bytes out = header_of(c.header_size);
  const std::size_t asked = std::size_t{c.record_count} * c.record_length;
  const std::size_t held = std::min(asked, c.input.size() - DBASE2_HEADER_SIZE);
  const auto from = c.input.begin() + static_cast<std::ptrdiff_t>(DBASE2_HEADER_SIZE);
  out.insert(out.end(), from, from + static_cast<std::ptrdiff_t>(held));
  out.push_back(END_OF_DATA);
  return out;
}

// Full blocks as they fill, then one shorter write.
std::vector<std::size_t> expected_write_sizes(std::size_t length) {
  std::vector<std::size_t> sizes(length / BLOCK, BLOCK);
  if (length % BLOCK != 0) sizes.push_back(length % BLOCK);
  return sizes;
}

std::vector<std::size_t> write_sizes(const CopyRun& run) {
  std::vector<std::size_t> sizes;
  for (const auto& call : run.log) {
    if (call.operation == 'W') sizes.push_back(call.count);
  }
  return sizes;
}

// Among them the lengths that divide 16384 - 521 (1, 29, 547, 15863), whose
// records can end on the first block's last byte.
const std::uint16_t RECORD_LENGTHS[] = {0,     1,     2,     3,     9,     10,    29,
                                        31,    255,   547,   1000,  1023,  1024,  8191,
                                        15863, 16383, 16384, 16385, 20000, 32767, 65535};

// Input sizes: a few bytes past the header or none, exact block multiples,
// one byte either side of a block boundary, and anything up to six blocks.
std::size_t input_size(std::mt19937_64& random) {
  const std::size_t blocks = 1 + random() % 6;
  switch (random() % 5) {
    case 0:
      return DBASE2_HEADER_SIZE + random() % 64;
    case 1:
      return blocks * BLOCK;
    case 2:
      return blocks * BLOCK + random() % 3 - 1;
    default:
      return DBASE2_HEADER_SIZE + random() % (6 * BLOCK);
  }
}

// Random input: data bytes without the end mark's value or full of it, and
// a record count that declares no records, records that end with the input,
// before it, on a block boundary, or past the input's end.
Case random_case(std::uint64_t seed) {
  std::mt19937_64 random(seed);
  Case c;
  c.record_length = random() % 3 == 0 ? static_cast<std::uint16_t>(random())
                                      : RECORD_LENGTHS[random() % std::size(RECORD_LENGTHS)];
  // Header sizes as the conversion makes them (32 * fields + 33), and ones
  // that put the writer's boundaries on the reader's.
  const std::size_t fields = random() % 511;
  c.header_size = random() % 4 == 0 ? DBASE2_HEADER_SIZE + random() % 3 - 1 : 32 * fields + 33;
  const std::size_t size = input_size(random);
  c.input.resize(size);
  const bool dense = random() % 4 == 0;
  for (auto& byte : c.input) {
    byte = static_cast<std::uint8_t>(random() % 255);
    if (byte >= END_OF_DATA) ++byte;
    if (dense && random() % 8 == 0) byte = END_OF_DATA;
  }
  const std::size_t area = size - DBASE2_HEADER_SIZE;
  const std::size_t length = std::max<std::size_t>(c.record_length, 1);
  std::size_t count;
  switch (random() % 6) {
    case 0:
      count = 0;
      break;
    case 1:
      count = area / length;
      break;  // to the input's end, or just before it
    case 2:
      count = area / length + 1;
      break;  // the input ends inside the last record
    case 3:
      count = random() % (area / length + 1);
      break;  // leftovers behind the records
    case 4: {
      const std::size_t boundary = (1 + random() % (size / BLOCK + 1)) * BLOCK;
      count = boundary > DBASE2_HEADER_SIZE ? (boundary - DBASE2_HEADER_SIZE) / length : 0;
      break;
    }
    default:
      count = random();
      break;
  }
  c.record_count = static_cast<std::uint16_t>(std::min<std::size_t>(count, 0xFFFF));
  c.input[1] = static_cast<std::uint8_t>(c.record_count & 0xFF);
  c.input[2] = static_cast<std::uint8_t>(c.record_count >> 8);
  c.input[6] = static_cast<std::uint8_t>(c.record_length & 0xFF);
  c.input[7] = static_cast<std::uint8_t>(c.record_length >> 8);
  return c;
}

std::string describe(std::uint64_t seed, const Case& c) {
  return "seed " + std::to_string(seed) + ": " + std::to_string(c.record_count) + " records of " +
         std::to_string(c.record_length) + " bytes, input " + std::to_string(c.input.size()) +
         " bytes, header " + std::to_string(c.header_size);
}

TEST(CopyDifferential, RunsGiveTheByteLoopsOutputAndFileCalls) {
  for (std::uint64_t i = 0; i < 600; ++i) {
    const std::uint64_t seed = BASE_SEED + i;
    const Case c = random_case(seed);
    SCOPED_TRACE(describe(seed, c));
    const CopyRun fast = run_copy(c, 0, SIZE_MAX, program_copy);
    const CopyRun slow = run_copy(c, 0, SIZE_MAX, byte_loop);
    ASSERT_FALSE(fast.failure);
    const Bytes expected = expected_output(c);
    ASSERT_EQ(fast.output.size(), expected.size());
    ASSERT_TRUE(fast.output == expected);
    ASSERT_EQ(write_sizes(fast), expected_write_sizes(expected.size()));
    ASSERT_TRUE(fast.log == slow.log);
  }
}

// A refused read or write in the middle of the copy leaves the same output
// behind, after the same calls, as with the byte loop.
TEST(CopyDifferential, FailingCallLeavesWhatTheByteLoopLeaves) {
  for (std::uint64_t i = 0; i < 300; ++i) {
    const std::uint64_t seed = BASE_SEED + 100000 + i;
    const Case c = random_case(seed);
    const CopyRun clean = run_copy(c, 0, SIZE_MAX, byte_loop);
    // The calls before the copy: the first read and no write.
    const int fail_call = 2 + static_cast<int>(seed % (clean.log.size() + 1));
    SCOPED_TRACE(describe(seed, c) + ", failing call " + std::to_string(fail_call));
    const CopyRun fast = run_copy(c, fail_call, SIZE_MAX, program_copy);
    const CopyRun slow = run_copy(c, fail_call, SIZE_MAX, byte_loop);
    ASSERT_EQ(fast.failure.has_value(), slow.failure.has_value());
    if (slow.failure) {
      ASSERT_EQ(*fast.failure, *slow.failure);
    }
    ASSERT_TRUE(fast.output == slow.output);
    ASSERT_TRUE(fast.log == slow.log);
  }
}

// Short writes (a filling disk) are carried on in the same pieces.
TEST(CopyDifferential, ShortWritesGoOnInTheSamePieces) {
  for (std::uint64_t i = 0; i < 100; ++i) {
    const std::uint64_t seed = BASE_SEED + 200000 + i;
    const Case c = random_case(seed);
    const std::size_t max_write = 1 + seed % 9000;
    SCOPED_TRACE(describe(seed, c) + ", writes of at most " + std::to_string(max_write));
    const CopyRun fast = run_copy(c, 0, max_write, program_copy);
    const CopyRun slow = run_copy(c, 0, max_write, byte_loop);
    ASSERT_TRUE(fast.output == expected_output(c));
    ASSERT_TRUE(fast.log == slow.log);
  }
}

// The whole record copy, in the writer's first block or through the copy
// buffer, on random tables of up to 32 fields (damaged or not) across the
// buffer's size: the output is what the rule gives, written in one write
// where it fits the first block, else in full pieces of the buffer from the
// file's start, then one shorter write; and with short writes (a filling
// disk) it is the same.
TEST(RecordCopy, RandomTablesGiveTheRulesOutputInBufferPieces) {
  for (std::uint64_t i = 0; i < 200; ++i) {
    const std::uint64_t seed = BASE_SEED + 300000 + i;
    std::mt19937_64 random(seed);
    std::vector<testing::FieldLayout> fields(1 + random() % 32);
    std::size_t width = 1;
    for (auto& field : fields) {
      field.length = static_cast<std::uint8_t>(1 + random() % 255);
      width += field.length;
    }
    const std::size_t area = random() % (3 * COPY_BUFFER_SIZE + BLOCK);
    Bytes tail(area);
    for (std::size_t k = 0; k < area; ++k) {
      // Mostly live and deleted flags at record starts, now and then another.
      tail[k] = k % width == 0 ? (random() % 9 == 0 ? static_cast<std::uint8_t>(random()) : ' ')
                               : static_cast<std::uint8_t>('A' + random() % 26);
    }
    const std::size_t whole = area / width;
    if (whole > 0 && random() % 2 == 0) tail[(random() % whole) * width] = END_OF_DATA;  // an end mark
    const auto counted = static_cast<std::uint16_t>(random() % 3 == 0 ? random() % 0x10000 : whole);
    const auto length = static_cast<std::uint16_t>(random() % 4 == 0 ? random() % 600 : width);
    Bytes input =
        testing::dbase2_header({.record_count = counted, .record_length = length, .fields = fields});
    input.insert(input.end(), tail.begin(), tail.end());
    const Bytes expected = testing::expected_dbase3(input);
    for (const std::size_t max_write : {SIZE_MAX, std::size_t{1 + seed % 9000}}) {
      SCOPED_TRACE("seed " + std::to_string(seed) + ", " + std::to_string(counted) + " records of " +
                   std::to_string(length) + ", fields " + std::to_string(width) + ", area " +
                   std::to_string(area) + ", writes of at most " + std::to_string(max_write));
      testing::MemoryFileSystem fs;
      fs.files["IN"] = input;
      fs.max_write = max_write;
      Conversion conversion(fs);
      ASSERT_EQ(conversion.start_input(*fs.open_input({.bytes = "IN"})), InputCheck::DBASE2);
      const host::FileHandle output = testing::create_output(fs, {.bytes = "OUT"});
      conversion.start_output(output);
      conversion.convert_header();
      conversion.convert_fields();
      conversion.copy_records();
      ASSERT_TRUE(fs.written(output) == expected);
      if (max_write != SIZE_MAX) continue;
      std::vector<std::size_t> sizes;
      std::size_t left = expected.size();
      for (; left > COPY_BUFFER_SIZE; left -= COPY_BUFFER_SIZE) sizes.push_back(COPY_BUFFER_SIZE);
      sizes.push_back(left);
      EXPECT_EQ(fs.write_sizes, sizes);
    }
  }
}

}  // namespace
}  // namespace upgrade::engine
