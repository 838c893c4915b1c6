// Byte streams over the input and the output file, each moving data to and
// from its file in blocks of BLOCK_SIZE bytes only.
#pragma once

#include <array>
#include <cstdint>

#include "host/file_system.h"
#include "host/process.h"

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
  // input's last block, the input counts as read to its end.
  void jump_to(std::uint16_t offset);
  void close();

  // The bytes of the block now held.
  const std::uint8_t* data() const { return block_.data(); }
  std::uint16_t valid_count() const { return valid_count_; }

 private:
  // Reads the next block; only the input's last block can be short.
  void fill();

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
  // Writes the pending bytes, if any.
  void finish();
  void close();

 private:
  // Writes `count` bytes of the block; a write that stores fewer goes on with
  // the rest, and one that stores none is a failure (no space).
  void write_block(std::size_t count, host::ErrorSite site);

  host::FileSystem& file_system_;
  host::FileHandle file_ = -1;
  std::array<std::uint8_t, BLOCK_SIZE> block_{};
  std::int16_t position_ = 0;
};

}  // namespace upgrade::engine
