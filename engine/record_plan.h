// The records the output holds, worked out before any of it is written: its
// header carries their count and length in the first block, which may go to
// a pipe or a device that cannot be written again. Damaged tables (a header
// never written back, a file cut short, a length word overwritten) are
// judged by their fields and end mark, which real files keep where the
// header's words go wrong: in consistent tables the record length is 1 + the
// fields' lengths and the end mark 0x1A stands at 521 + count × length.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/dbase2_header.h"

namespace upgrade::engine {

inline constexpr std::uint8_t END_OF_DATA = 0x1A;
// The flag bytes dBase III readers know: a live record and a deleted one.
inline constexpr std::uint8_t LIVE_FLAG = ' ';
inline constexpr std::uint8_t DELETED_FLAG = '*';
// dBase II holds at most 32 fields; with more, the descriptors run into the
// records, and the header's words are taken as they stand.
inline constexpr std::size_t DBASE2_MAX_FIELDS = 32;

// The input's bytes from offset 521 on, where they can be read at any offset
// (a regular file).
class RecordArea {
 public:
  virtual ~RecordArea() = default;
  virtual std::uint64_t size() const = 0;
  // The byte at `offset`, below size().
  virtual std::uint8_t byte_at(std::uint64_t offset) = 0;
};

// Where the count written comes from.
enum class CountFrom {
  HEADER,          // the header's count
  EARLY_END_MARK,  // an end mark among the counted records
  FILE_END,        // the whole records of a file that ends before the counted ones
  END_MARK_LATER,  // further records up to a later end mark (a stale count)
};

struct RecordPlan {
  std::uint16_t count = 0;   // written into the output's header
  std::uint16_t length = 0;  // of each record copied, written into the header
  // Whether the flag bytes that are neither ' ' nor '*' are written as ' '.
  bool mend_flags = false;
  CountFrom count_from = CountFrom::HEADER;
  // With the header's count: the bytes after the counted records where no
  // end mark follows them, which are not copied.
  std::uint64_t bytes_left = 0;
};

// The count and length for the output of `header`. `area` is null for a
// stream input, which can be read only once, in order: its count is the
// header's, and its length is chosen without looking at the records.
// - The length: the fields' width S (1 + their lengths) for an empty table
//   whose length is another, and for one whose length leaves no room for
//   the fields; S also where the end mark stands after count records of S
//   bytes but not after count records of the header's length; else the
//   header's.
// - The count, in this order: the header's where an end mark follows the
//   counted records; fewer where an end mark stands among them, after a run
//   of records each beginning with ' ' or '*' (a count too high would bring
//   back the sector padding and old rows behind it); the whole records the
//   file holds where it ends before the counted ones; more than counted
//   where one follows a run of further records, each beginning with ' ' or
//   '*'; else the header's, with the bytes after them told.
RecordPlan plan_records(const Dbase2Header& header, RecordArea* area);

}  // namespace upgrade::engine
