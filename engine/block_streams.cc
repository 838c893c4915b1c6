#include "engine/block_streams.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace upgrade::engine {

void BlockReader::fill() {
  const host::IoResult result = file_system_.read(file_, block_.data(), BLOCK_SIZE);
  if (result.error != 0) throw host::RunTimeError{result.error, host::ErrorSite::READ_INPUT};
  valid_count_ = result.count;
  position_ = 0;
}

void BlockWriter::write_block(std::size_t count, host::ErrorSite site) {
  std::size_t done = 0;
  while (done < count) {
    const host::IoResult result = file_system_.write(file_, block_.data() + done, count - done);
    if (result.error != 0) throw host::RunTimeError{result.error, site};
    if (result.count == 0) throw host::RunTimeError{ENOSPC, site};
    done += result.count;
  }
}

void BlockWriter::write_byte(std::uint8_t byte) {
  block_[position_] = byte;
  ++position_;
  if (position_ == BLOCK_SIZE) block_full();
}

void BlockWriter::block_full() {
  write_block(BLOCK_SIZE, host::ErrorSite::WRITE_OUTPUT);
  position_ = 0;
}

void BlockWriter::finish() {
  if (position_ > 0) write_block(position_, host::ErrorSite::FINISH_OUTPUT);
}

void copy_bytes(BlockReader& reader, BlockWriter& writer, std::size_t count) {
  while (count > 0) {
    const std::size_t available = reader.bytes_left();
    if (available == 0) break;  // the input has ended
    const std::size_t run = std::min({available, writer.space_left(), count});
    std::memcpy(writer.free_space(), reader.next_bytes(), run);
    reader.consume(run);
    writer.commit(run);
    count -= run;
  }
}

}  // namespace upgrade::engine
