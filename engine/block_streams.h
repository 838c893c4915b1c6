// Byte streams over the input and the output file, each moving data to and
// from its file in blocks of BLOCK_SIZE bytes only.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "engine/run_time_error.h"
#include "host/file_system.h"

namespace upgrade::engine {

inline constexpr std::size_t BLOCK_SIZE = 16384;

class BlockReader {
 public:
  explicit BlockReader(host::FileSystem& file_system) : file_system_(file_system) {}

  void attach(host::FileHandle file) { file_ = file; }

  // Reads the first block.
  void start() { fill(); }
  // Moves to an index in the block now held.
  void jump_to(std::size_t offset) { position_ = offset; }

  // The bytes of the block now held.
  const std::uint8_t* data() const { return block_.data(); }
  std::size_t valid_count() const { return valid_count_; }

  // For moving runs of bytes at once: the bytes not yet delivered from the
  // block now held, and how many there are (0 past the valid bytes, which
  // is the input's end).
  const std::uint8_t* next_bytes() const { return block_.data() + position_; }
  std::size_t bytes_left() const { return position_ < valid_count_ ? valid_count_ - position_ : 0; }
  // Counts `count` bytes (1 to bytes_left()) as delivered. Once the last
  // valid byte of a full block is delivered, the next block is read at once,
  // so that bytes_left() tells at every byte whether the input goes on.
  void consume(std::size_t count) {
    position_ += count;
    if (position_ == valid_count_ && valid_count_ == BLOCK_SIZE) fill();
  }

  // For reads past the blocks, into a larger buffer: counts `count` bytes
  // (up to bytes_left()) as delivered without reading the next block, and
  // tells whether the input has ended (a read gave fewer bytes than asked).
  void take(std::size_t count) { position_ += count; }
  bool ended() const { return ended_; }
  // Once the block is delivered (bytes_left() is 0) and the input has not
  // ended: reads up to `count` bytes straight into `buffer`, fewer only where
  // the input ends.
  std::size_t read_past(std::uint8_t* buffer, std::size_t count);

 private:
  // Reads the next block; only the input's last block can be short.
  void fill();

  host::FileSystem& file_system_;
  host::FileHandle file_ = -1;
  std::array<std::uint8_t, BLOCK_SIZE> block_{};
  std::size_t position_ = 0;
  std::size_t valid_count_ = 0;
  bool ended_ = false;
};

class BlockWriter {
 public:
  explicit BlockWriter(host::FileSystem& file_system) : file_system_(file_system) {}

  void attach(host::FileHandle file) { file_ = file; }

  void start() { position_ = 0; }
  // Stores the byte; a block that fills goes to the file at once.
  void write_byte(std::uint8_t byte) {
    block_[position_] = byte;
    if (++position_ == BLOCK_SIZE) block_full();
  }
  // Stores `count` bytes, as write_byte does one by one.
  void write_bytes(const std::uint8_t* bytes, std::size_t count) {
    while (count > 0) {
      const std::size_t run = std::min(count, space_left());
      std::memcpy(free_space(), bytes, run);
      commit(run);
      bytes += run;
      count -= run;
    }
  }
  // Passes over bytes to be filled in later through set_position.
  void skip(std::size_t count) { position_ += count; }
  std::size_t position() const { return position_; }
  void set_position(std::size_t position) { position_ = position; }

  // For moving runs of bytes at once: where the next byte goes, and how many
  // bytes fit before the block is full.
  std::uint8_t* free_space() { return block_.data() + position_; }
  std::size_t space_left() const { return BLOCK_SIZE - position_; }
  // Counts `count` bytes (1 to space_left()) stored at free_space() as
  // written; a block that fills goes to the file, as with write_byte.
  void commit(std::size_t count) {
    position_ += count;
    if (position_ == BLOCK_SIZE) block_full();
  }

  // Writes the pending bytes, if any.
  void finish();

  // Writes `count` bytes from `bytes` to the file, as a block is written: a
  // write that stores fewer goes on with the rest, and one that stores none
  // is a failure (no space); a failure is reported at `site`. From outside,
  // for writes from a larger buffer while the block holds nothing pending
  // (position() is 0).
  void write_all(const std::uint8_t* bytes, std::size_t count, ErrorSite site);

 private:
  // The block is full: it goes to the file, and the next one starts empty.
  void block_full();

  host::FileSystem& file_system_;
  host::FileHandle file_ = -1;
  std::array<std::uint8_t, BLOCK_SIZE> block_{};
  std::size_t position_ = 0;
};

// Moves `count` bytes from the reader to the writer, or fewer where the input
// ends first, and returns how many it moved. The bytes go in runs, each as
// long as both blocks allow: no run crosses a block boundary of the reader or
// the writer, so the blocks are read and written in the same calls and the
// same order as when each byte is moved alone, with consume(1) and
// write_byte (the reader's refill before the writer's block write when both
// fall on the same byte). `on_run(bytes, count)` sees each run in the
// writer's block before it is counted as written, and may change it.
template <typename OnRun>
std::size_t copy_bytes(BlockReader& reader, BlockWriter& writer, std::size_t count, OnRun&& on_run) {
  std::size_t moved = 0;
  while (moved < count) {
    const std::size_t available = reader.bytes_left();
    if (available == 0) break;  // the input has ended
    const std::size_t run = std::min({available, writer.space_left(), count - moved});
    std::memcpy(writer.free_space(), reader.next_bytes(), run);
    on_run(writer.free_space(), run);
    reader.consume(run);
    writer.commit(run);
    moved += run;
  }
  return moved;
}

}  // namespace upgrade::engine
