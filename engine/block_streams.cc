#include "engine/block_streams.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace upgrade::engine {

void BlockReader::fill() {
  const host::IoResult result = file_system_.read(file_, block_.data(), BLOCK_SIZE);
  if (result.error != 0) throw RunTimeError{result.error, ErrorSite::READ_INPUT};
  valid_count_ = result.count;
  position_ = 0;
  ended_ = result.count < BLOCK_SIZE;
}

std::size_t BlockReader::read_past(std::uint8_t* buffer, std::size_t count) {
  const host::IoResult result = file_system_.read(file_, buffer, count);
  if (result.error != 0) throw RunTimeError{result.error, ErrorSite::READ_INPUT};
  if (result.count < count) ended_ = true;
  return result.count;
}

void BlockWriter::write_all(const std::uint8_t* bytes, std::size_t count, ErrorSite site) {
  std::size_t done = 0;
  while (done < count) {
    const host::IoResult result = file_system_.write(file_, bytes + done, count - done);
    if (result.error != 0) throw RunTimeError{result.error, site};
    if (result.count == 0) throw RunTimeError{ENOSPC, site};
    done += result.count;
  }
}

void BlockWriter::block_full() {
  write_all(block_.data(), BLOCK_SIZE, ErrorSite::WRITE_OUTPUT);
  position_ = 0;
}

void BlockWriter::finish() {
  if (position_ > 0) write_all(block_.data(), position_, ErrorSite::FINISH_OUTPUT);
}

}  // namespace upgrade::engine
