#include <algorithm>
#include <cstring>

#include "engine/conversion.h"

namespace upgrade::engine {

namespace {

// Strides up to this are searched with memchr for the end mark anywhere,
// keeping the hits on step starts; longer ones are checked step by step.
constexpr std::size_t SEARCH_STEP_LIMIT = 32;
// Hits off the step starts that one search takes before it goes over to
// checking step by step (data full of the end mark's value).
constexpr int SEARCH_MISS_LIMIT = 8;

// Offset, within `bytes[0, count)`, of the first step start that holds the end
// mark, where step starts lie at `first`, `first + step`, ... ; `count` when
// there is none.
std::size_t find_end_mark(const std::uint8_t* bytes, std::size_t count, std::size_t first, std::size_t step) {
  std::size_t at = first;
  if (step <= SEARCH_STEP_LIMIT) {
    for (int misses = 0; at < count && misses < SEARCH_MISS_LIMIT; ++misses) {
      const void* hit = std::memchr(bytes + at, END_OF_DATA, count - at);
      if (hit == nullptr) return count;
      const std::size_t found = static_cast<std::size_t>(static_cast<const std::uint8_t*>(hit) - bytes);
      const std::size_t past = (found - at) % step;
      if (past == 0) return found;
      at = found + (step - past);  // the next step start
    }
  }
  for (; at < count; at += step) {
    if (bytes[at] == END_OF_DATA) return at;
  }
  return count;
}

}  // namespace

void Conversion::copy_records() {
  // Each step is a flag byte and record_length data bytes; a flag byte that
  // holds the end mark ends the copy, as does the input's end. The bytes are
  // moved in runs, each as long as both blocks allow: no run crosses a block
  // boundary of the reader or the writer, so the blocks are read and written
  // in the same calls and the same order as when each byte is moved alone
  // (the reader's refill before the writer's block write when both fall on
  // the same byte). The end flag is asked before the first flag byte too, so
  // that an input without records adds nothing to the output.
  const std::size_t step = std::size_t{state.record_length} + 1;
  std::size_t to_step_start = 0;  // bytes before the next flag byte
  while (!reader.at_end()) {
    const std::size_t available = reader.bytes_left();
    if (available == 0) break;  // nothing held that is input
    const std::size_t run = std::min(available, writer.space_left());
    const std::uint8_t* from = reader.next_bytes();
    const std::size_t mark = find_end_mark(from, run, to_step_start, step);
    if (mark < run) {
      if (mark > 0) {
        std::memcpy(writer.free_space(), from, mark);
        reader.consume(mark);
        writer.commit(mark);
      }
      reader.consume(1);  // the end mark itself is read, not written
      break;
    }
    std::memcpy(writer.free_space(), from, run);
    reader.consume(run);
    writer.commit(run);
    to_step_start = to_step_start >= run ? to_step_start - run : step - 1 - (run - to_step_start - 1) % step;
  }
  writer.finish();
  writer.close();
  reader.close();
}

}  // namespace upgrade::engine
