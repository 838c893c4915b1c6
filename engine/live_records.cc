// The records for an export, read as the copy reads them but handed on one
// by one, the deleted ones left out.
#include <algorithm>
#include <cstring>

#include "engine/conversion.h"

namespace upgrade::engine {

std::size_t Conversion::read_live_records(const std::function<void(std::span<const std::uint8_t>)>& take) {
  const RecordPlan& plan = state_.records;
  const std::size_t length = plan.length;
  if (length == 0) return 0;
  reader_.jump_to(DBASE2_HEADER_SIZE);
  std::uint8_t* const buffer = buffer_.get();
  std::size_t left = std::size_t{plan.count} * length;  // still to read
  std::size_t held = 0;                                 // bytes at the buffer's start, a partial record
  std::size_t deleted = 0;
  while (left > 0) {
    // The reader's block first, then straight from the file.
    const std::size_t wanted = std::min(COPY_BUFFER_SIZE - held, left);
    std::size_t got = std::min(reader_.bytes_left(), wanted);
    std::memcpy(buffer + held, reader_.next_bytes(), got);
    reader_.take(got);
    if (got < wanted && !reader_.ended()) got += reader_.read_past(buffer + held + got, wanted - got);
    left -= got;
    held += got;
    std::size_t at = 0;
    for (; held - at >= length; at += length) {
      if (buffer[at] == DELETED_FLAG) {
        ++deleted;
      } else {
        take(std::span<const std::uint8_t>(buffer + at, length));
      }
    }
    std::memmove(buffer, buffer + at, held - at);
    held -= at;
    if (got < wanted) break;  // the input ended
  }
  return deleted;
}

}  // namespace upgrade::engine
