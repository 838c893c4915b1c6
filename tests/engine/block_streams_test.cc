/*
 * Checks that bytes pass unchanged and in order through a reader and a writer that work in
 * 16384-byte blocks, and how both behave at block edges, at the end of the data and on failure.
 * Both need attach and then start before bytes move, and the writer needs finish to send out its
 * last partial block. Most tests run on a file system held in memory that counts reads, records
 * write sizes and can make a chosen call fail; the POSIX tests use a real pipe and a real file.
 */
#include "engine/block_streams.h"

#include <gtest/gtest.h>

#ifndef _WIN32
#include <unistd.h>
#endif

#include <algorithm>
#include <chrono>
#include <thread>

#ifndef _WIN32
#include "host/posix/posix_file_system.h"
#endif
#include "tests/byte_reader.h"
#include "tests/fakes.h"
#include "tests/temp_dir.h"

namespace upgrade::engine {
namespace {

using testing::ByteReader;
using testing::MemoryFileSystem;

// The quotient i / 251 keeps blocks apart: i * 7 alone repeats every 256 bytes, so all 16384-byte
// blocks would look the same. With it, byte 0 is 0 and byte 16384 is 65, and a block delivered
// twice or out of order shows.
std::vector<std::uint8_t> pattern(std::size_t size) {
  std::vector<std::uint8_t> data(size);
  for (std::size_t i = 0; i < size; ++i) data[i] = static_cast<std::uint8_t>(i * 7 + i / 251);
  return data;
}

struct ReaderFixture {
  explicit ReaderFixture(std::vector<std::uint8_t> input) {
    fs.files["IN"] = std::move(input);
    reader.attach(*fs.open_input({.bytes = "IN"}));
    reader.start();
  }
  MemoryFileSystem fs;
  ByteReader reader{fs};
};

// The end flag rises in the call that delivers the last byte, and the file
// is asked for floor(N / 16384) + 1 blocks.
TEST(BlockReader, EndFlagRisesWithTheLastByte) {
  // A block that comes back full does not tell whether more follows, so 16384 bytes take a second
  // read that finds nothing, while 16383 bytes take one.
  for (std::size_t size : {std::size_t{1}, std::size_t{600}, std::size_t{16383}, std::size_t{16384},
                           std::size_t{16384 + 100}, std::size_t{2 * 16384}}) {
    ReaderFixture f(pattern(size));
    const auto expected = pattern(size);
    for (std::size_t i = 0; i < size; ++i) {
      ASSERT_FALSE(f.reader.at_end()) << size << " at " << i;
      ASSERT_EQ(f.reader.read_byte(), expected[i]) << size << " at " << i;
    }
    EXPECT_TRUE(f.reader.at_end()) << size;
    EXPECT_EQ(f.fs.reads, static_cast<int>(size / 16384 + 1)) << size;
  }
}

TEST(BlockReader, RefillIsEager) {
  ReaderFixture f(pattern(16384 + 100));
  for (int i = 0; i < 16383; ++i) f.reader.read_byte();
  EXPECT_EQ(f.fs.reads, 1);
  f.reader.read_byte();  // the block's last byte brings the next block
  EXPECT_EQ(f.fs.reads, 2);
  EXPECT_FALSE(f.reader.at_end());
}

TEST(BlockReader, PipeDeliveringSmallPiecesFillsWholeBlocks) {
#ifdef _WIN32
  GTEST_SKIP() << "a POSIX pipe read by the POSIX file system; the Windows host has its own test";
#else
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  const auto data = pattern(40000);
  // Runs beside the reader. Closing the write end at the finish lets the reader see the end of the
  // data instead of waiting for more.
  std::thread writer([&] {
    for (std::size_t done = 0; done < data.size(); done += 1000) {
      ASSERT_EQ(::write(fds[1], data.data() + done, std::min<std::size_t>(1000, data.size() - done)),
                static_cast<ssize_t>(std::min<std::size_t>(1000, data.size() - done)));
      std::this_thread::sleep_for(std::chrono::microseconds(200));  // so the reader sees pieces
    }
    ::close(fds[1]);
  });
  host::PosixFileSystem fs;
  ByteReader reader(fs);
  reader.attach(fds[0]);
  reader.start();
  // A block takes more than 16 of the 1000-byte pieces, so start has to keep reading until the
  // block is full or the input ends.
  EXPECT_EQ(reader.valid_count(), 16384);
  for (std::size_t i = 0; i < data.size(); ++i) {
    ASSERT_FALSE(reader.at_end()) << i;
    ASSERT_EQ(reader.read_byte(), data[i]) << i;
  }
  EXPECT_TRUE(reader.at_end());
  // The thread uses data and fds by reference, so it must end before they go.
  writer.join();
  ::close(fds[0]);
#endif
}

// The look-ahead before the copy: a regular input tells its size and is read
// at offsets, and the reads in order go on where they were; a pipe has no
// size.
TEST(PosixFileSystem, RegularInputIsReadAtOffsetsBesideTheReadsInOrder) {
#ifdef _WIN32
  GTEST_SKIP() << "the POSIX file system; the Windows host has its own test";
#else
  testing::TempDir dir;
  const auto data = pattern(40000);
  dir.write("IN.DB2", data);
  host::PosixFileSystem fs;
  const auto input = fs.open_input({host::NameKind::HOST, (dir / "IN.DB2").string()});
  ASSERT_TRUE(input);
  EXPECT_EQ(fs.size(*input), 40000u);
  std::vector<std::uint8_t> first(100), at(50);
  ASSERT_EQ(fs.read(*input, first.data(), first.size()).count, 100u);
  const host::IoResult inside = fs.read_at(*input, 30000, at.data(), at.size());
  EXPECT_EQ(inside.error, 0);
  ASSERT_EQ(inside.count, 50u);
  EXPECT_TRUE(std::equal(at.begin(), at.end(), data.begin() + 30000));
  // Only 10 bytes lie between 39990 and the end at 40000, so a read of 50 comes back short; at
  // 50000 there is nothing to give.
  const host::IoResult past = fs.read_at(*input, 39990, at.data(), at.size());
  EXPECT_EQ(past.count, 10u);
  EXPECT_TRUE(std::equal(at.begin(), at.begin() + 10, data.begin() + 39990));
  EXPECT_EQ(fs.read_at(*input, 50000, at.data(), at.size()).count, 0u);
  std::vector<std::uint8_t> next(10);
  // The first read left the position at 100, and the reads at offsets must not have moved it.
  ASSERT_EQ(fs.read(*input, next.data(), next.size()).count, 10u);
  EXPECT_TRUE(std::equal(next.begin(), next.end(), data.begin() + 100)) << "the reads in order were moved";
  EXPECT_EQ(fs.close(*input), 0);

  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  EXPECT_FALSE(fs.size(fds[0]));
  ::close(fds[0]);
  ::close(fds[1]);
#endif
}

TEST(BlockReader, JumpToStaysInTheHeldBlock) {
  ReaderFixture f(pattern(600));
  for (int i = 0; i < 8; ++i) f.reader.read_byte();
  f.reader.jump_to(521);
  const auto expected = pattern(600);
  for (std::size_t i = 521; i < 600; ++i) {
    ASSERT_FALSE(f.reader.at_end());
    ASSERT_EQ(f.reader.read_byte(), expected[i]);
  }
  EXPECT_TRUE(f.reader.at_end());
  EXPECT_EQ(f.fs.reads, 1);
}

TEST(BlockReader, NothingBeyondTheValidBytesIsDelivered) {
  ReaderFixture f(pattern(521));
  // A position equal to the valid count is a proper target and means the end; reading there gives
  // 0 and no error.
  f.reader.jump_to(521);
  EXPECT_TRUE(f.reader.at_end());
  EXPECT_EQ(f.reader.read_byte(), 0);
  ReaderFixture empty({});
  EXPECT_EQ(empty.reader.read_byte(), 0);
  EXPECT_TRUE(empty.reader.at_end());
}

TEST(BlockReader, FailedReadIsARunTimeError) {
  MemoryFileSystem fs;
  fs.files["IN"] = pattern(100);
  // The first read fails with error number 5. The fault has to be set before start, which does
  // that read, so ReaderFixture, which starts in its constructor, cannot serve here.
  fs.fault = MemoryFileSystem::Fault{MemoryFileSystem::Fault::READ, 1, 5};
  BlockReader reader(fs);
  reader.attach(*fs.open_input({.bytes = "IN"}));
  try {
    reader.start();
    FAIL() << "no error";
  } catch (const engine::RunTimeError& e) {
    EXPECT_EQ(e.number, 5);
    EXPECT_EQ(e.site, engine::ErrorSite::READ_INPUT);
  }
}

struct WriterFixture {
  WriterFixture() {
    writer.attach(output);
    writer.start();
  }
  const std::vector<std::uint8_t>& out() { return fs.written(output); }
  MemoryFileSystem fs;
  host::FileHandle output = testing::create_output(fs, {.bytes = "OUT"});
  BlockWriter writer{fs};
};

TEST(BlockWriter, FullBlocksGoOutAsTheyFill) {
  struct Case {
    std::size_t size;
    // write_sizes grows over the whole run, so the second list repeats the first. A size that is a
    // multiple of 16384 adds nothing at finish, not even an empty write.
    std::vector<std::size_t> writes_before_finish;
    std::vector<std::size_t> writes_after_finish;
  } cases[] = {
      {0, {}, {}},
      {1, {}, {1}},
      {16384, {16384}, {16384}},
      {16385, {16384}, {16384, 1}},
      {3 * 16384 + 7, {16384, 16384, 16384}, {16384, 16384, 16384, 7}},
  };
  for (const auto& c : cases) {
    WriterFixture f;
    const auto data = pattern(c.size);
    for (auto byte : data) f.writer.write_byte(byte);
    EXPECT_EQ(f.fs.write_sizes, c.writes_before_finish) << c.size;
    f.writer.finish();
    EXPECT_EQ(f.fs.write_sizes, c.writes_after_finish) << c.size;
    EXPECT_EQ(f.out(), data) << c.size;
  }
}

TEST(BlockWriter, SkipAndOverwrite) {
  WriterFixture f;
  for (int i = 0; i < 8; ++i) f.writer.write_byte(static_cast<std::uint8_t>(i));
  // Leaves a gap at 8 and 9 that is filled later: 8 written, 2 skipped and 30 written make
  // position 40.
  f.writer.skip(2);
  for (int i = 10; i < 40; ++i) f.writer.write_byte(static_cast<std::uint8_t>(i));
  const auto kept = f.writer.position();
  EXPECT_EQ(kept, 40);
  f.writer.set_position(8);
  f.writer.write_byte(0xAB);
  f.writer.write_byte(0xCD);
  f.writer.set_position(kept);
  f.writer.write_byte(40);
  f.writer.finish();
  ASSERT_EQ(f.out().size(), 41u);
  EXPECT_EQ(f.out()[8], 0xAB);
  EXPECT_EQ(f.out()[9], 0xCD);
  EXPECT_EQ(f.out()[40], 40);
  EXPECT_EQ(f.out()[7], 7);
}

TEST(BlockWriter, ShortWritesAreContinued) {
  WriterFixture f;
  // Each write stores at most 1000 bytes, so the first block of 16384 takes 17 calls, each going
  // on where the last one stopped.
  f.fs.max_write = 1000;
  const auto data = pattern(20000);
  for (auto byte : data) f.writer.write_byte(byte);
  f.writer.finish();
  EXPECT_EQ(f.out(), data);
}

TEST(BlockWriter, FailedWriteIsARunTimeErrorAndDropsPendingBytes) {
  WriterFixture f;
  // The second write fails. It happens inside write_byte when byte 32768 fills the second block,
  // hence the site WRITE_OUTPUT, and only the first block is in the output.
  f.fs.fault = MemoryFileSystem::Fault{MemoryFileSystem::Fault::WRITE, 2, 28};
  const auto data = pattern(16384 * 2 + 5);
  try {
    for (auto byte : data) f.writer.write_byte(byte);
    FAIL() << "no error";
  } catch (const engine::RunTimeError& e) {
    EXPECT_EQ(e.number, 28);
    EXPECT_EQ(e.site, engine::ErrorSite::WRITE_OUTPUT);
  }
  EXPECT_EQ(f.out(), std::vector<std::uint8_t>(data.begin(), data.begin() + 16384));
}

TEST(BlockWriter, WriteThatStoresNothingIsNoSpace) {
  WriterFixture f;
  // A write that stores nothing must end in an error, or the writer would try again without end.
  // The single byte waits in the block until finish, so the site is FINISH_OUTPUT.
  f.fs.max_write = 0;
  f.writer.write_byte(1);
  try {
    f.writer.finish();
    FAIL() << "no error";
  } catch (const engine::RunTimeError& e) {
    EXPECT_EQ(e.number, 28);
    EXPECT_EQ(e.site, engine::ErrorSite::FINISH_OUTPUT);
  }
}

}  // namespace
}  // namespace upgrade::engine
