#include "engine/record_plan.h"

namespace upgrade::engine {
namespace {

constexpr std::uint64_t MOST_RECORDS = 0xFFFF;  // the count is a 16-bit word

bool end_mark_at(RecordArea& area, std::uint64_t offset) {
  return offset < area.size() && area.byte_at(offset) == END_OF_DATA;
}

bool is_flag(std::uint8_t byte) { return byte == LIVE_FLAG || byte == DELETED_FLAG; }

}  // namespace

RecordPlan plan_records(const Dbase2Header& header, RecordArea* area) {
  const std::uint64_t counted = header.record_count;
  const std::uint16_t stored = header.record_length;
  std::uint64_t width = 1;
  for (const Dbase2Field& field : header.fields) width += field.length;

  RecordPlan plan{header.record_count, stored, false};
  if (header.fields.size() > DBASE2_MAX_FIELDS) {
    // Readers refuse an empty table whose length does not fit its fields;
    // with no records the length has nothing else to describe.
    if (counted == 0 && width <= 0xFFFF) plan.length = static_cast<std::uint16_t>(width);
    return plan;
  }
  plan.mend_flags = true;

  // At most 32 fields of up to 255 bytes: the width fits the length word.
  const auto fields_width = static_cast<std::uint16_t>(width);
  if (counted == 0 || stored < width) {
    plan.length = fields_width;
  } else if (stored > width && area != nullptr && end_mark_at(*area, counted * width) &&
             !end_mark_at(*area, counted * stored)) {
    plan.length = fields_width;
  }
  if (area == nullptr) return plan;

  const std::uint64_t length = plan.length;  // at least 1: the flag byte
  const std::uint64_t held = area->size();
  if (end_mark_at(*area, counted * length)) return plan;
  // An end mark on a record boundary among the counted records, behind a
  // run of records that each begin with a flag.
  for (std::uint64_t k = 0; k < counted && k * length < held; ++k) {
    const std::uint8_t byte = area->byte_at(k * length);
    if (byte == END_OF_DATA) {
      plan.count = static_cast<std::uint16_t>(k);
      plan.count_from = CountFrom::EARLY_END_MARK;
      return plan;
    }
    if (!is_flag(byte)) break;
  }
  if (held < counted * length) {
    plan.count = static_cast<std::uint16_t>(held / length);
    plan.count_from = CountFrom::FILE_END;
    return plan;
  }
  if (counted * length == held) return plan;
  // Records after the counted ones, each with a flag byte, up to an end mark
  // on a record boundary.
  for (std::uint64_t k = counted; k * length < held; ++k) {
    const std::uint8_t byte = area->byte_at(k * length);
    if (k > counted && byte == END_OF_DATA) {
      plan.count = static_cast<std::uint16_t>(k);
      plan.count_from = CountFrom::END_MARK_LATER;
      return plan;
    }
    if (k == MOST_RECORDS || !is_flag(byte)) break;
  }
  plan.bytes_left = held - counted * length;
  return plan;
}

}  // namespace upgrade::engine
