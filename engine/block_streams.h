// Byte streams over the input and the output file, each moving data to and
// from its file in blocks of BLOCK_SIZE bytes only.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "host/file_system.h"
#include "host/run_time_error.h"

namespace upgrade::engine {

inline constexpr std::uint16_t BLOCK_SIZE = 16384;

class BlockReader {
 public:
  explicit BlockReader(host::FileSystem& file_system) : file_system_(file_system) {}

  void attach(host::FileHandle file) { file_ = file; }

  // Reads the first block.
  void start();
  // The next byte. At the end of a full block the next one is read at once,
  // so the end flag rises with the input's last byte. Past the valid bytes it
  // delivers 0 and leaves the block alone.
  std::uint8_t read_byte();
  bool at_end() const { return end_flag_; }
  // Moves to an index in the block now held. Past the valid bytes of the
  // input's last block, the input counts as read to its end; before them, as
  // not yet read to its end.
  void jump_to(std::uint16_t offset);
  void close();

  // The bytes of the block now held.
  const std::uint8_t* data() const { return block_.data(); }
  std::uint16_t valid_count() const { return valid_count_; }

  // For moving runs of bytes at once: the bytes not yet delivered from the
  // block now held, and how many there are (0 past the valid bytes).
  const std::uint8_t* next_bytes() const { return block_.data() + position_; }
  std::size_t bytes_left() const {
    return position_ < valid_count_ ? static_cast<std::size_t>(valid_count_ - position_) : 0;
  }
  // Counts `count` bytes (1 to bytes_left()) as delivered, with the refill
  // and the end flag exactly as `count` calls of read_byte would have them.
  void consume(std::size_t count) {
    position_ = static_cast<std::int16_t>(position_ + static_cast<std::int16_t>(count));
    if (position_ == valid_count_) block_done();
  }

 private:
  // Reads the next block; only the input's last block can be short.
  void fill();
  // The block's last valid byte has been delivered: read on, or end.
  void block_done();

  host::FileSystem& file_system_;
  host::FileHandle file_ = -1;
  std::array<std::uint8_t, BLOCK_SIZE> block_{};
  std::int16_t position_ = 0;
  std::uint16_t valid_count_ = 0;
  bool end_flag_ = false;
};

class BlockWriter {
 public:
  explicit BlockWriter(host::FileSystem& file_system) : file_system_(file_system) {}

  void attach(host::FileHandle file) { file_ = file; }

  void start() { position_ = 0; }
  // Stores the byte; a block that fills goes to the file at once.
  void write_byte(std::uint8_t byte);
  // Passes over bytes to be filled in later through set_position.
  void skip(std::uint16_t count) { position_ = static_cast<std::int16_t>(position_ + count); }
  std::int16_t position() const { return position_; }
  void set_position(std::int16_t position) { position_ = position; }

  // For moving runs of bytes at once: where the next byte goes, and how many
  // bytes fit before the block is full.
  std::uint8_t* free_space() { return block_.data() + position_; }
  std::size_t space_left() const { return BLOCK_SIZE - static_cast<std::size_t>(position_); }
  // Counts `count` bytes (1 to space_left()) stored at free_space() as
  // written; a block that fills goes to the file, as with write_byte.
  void commit(std::size_t count) {
    position_ = static_cast<std::int16_t>(position_ + static_cast<std::int16_t>(count));
    if (position_ == static_cast<std::int16_t>(BLOCK_SIZE)) block_full();
  }

  // Writes the pending bytes, if any.
  void finish();
  void close();

 private:
  // Writes `count` bytes of the block; a write that stores fewer goes on with
  // the rest, and one that stores none is a failure (no space).
  void write_block(std::size_t count, host::ErrorSite site);
  // The block is full: it goes to the file, and the next one starts empty.
  void block_full();

  host::FileSystem& file_system_;
  host::FileHandle file_ = -1;
  std::array<std::uint8_t, BLOCK_SIZE> block_{};
  std::int16_t position_ = 0;
};

// Moves `count` bytes from the reader to the writer, or fewer where the input
// ends first. The bytes go in runs, each as long as both blocks allow: no run
// crosses a block boundary of the reader or the writer, so the blocks are
// read and written in the same calls and the same order as when each byte is
// moved alone with read_byte and write_byte (the reader's refill before the
// writer's block write when both fall on the same byte).
void copy_bytes(BlockReader& reader, BlockWriter& writer, std::size_t count);

}  // namespace upgrade::engine
