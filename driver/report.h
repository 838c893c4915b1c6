// The report of a conversion on the console: the values of the dBase II
// header, the table of its fields and the size of the new header.
#pragma once

#include <vector>

#include "console/console.h"
#include "console/messages.h"
#include "engine/conversion.h"
#include "engine/field_names.h"

namespace upgrade::driver {

// The date of the last update, the record count and the record length, as
// the header holds them, each value bright to the end of its line; then a
// notice for each way the planned records depart from them: the length
// used, and the count written where it is more or fewer than counted.
void show_header(console::Console& console, const console::Messages& messages,
                 const engine::Dbase2Header& header, const engine::RecordPlan& records);

// The notices of show_header alone, for a quiet run; whether there was one.
bool show_record_notices(console::Console& console, const console::Messages& messages,
                         const engine::Dbase2Header& header, const engine::RecordPlan& records);

// The notices known once the records are copied, with their numbers, where
// there were any: the flag bytes written as ' ', then the records marked
// deleted. Whether there was one.
bool show_copy_notices(console::Console& console, const console::Messages& messages,
                       const engine::CopiedRecords& copied);

// The notice for an input that ended before the planned records, with the
// whole records the output holds: known once the records are copied.
void show_file_ends(console::Console& console, const console::Messages& messages, std::size_t count);

// The notice for values of N fields that are no numbers, kept as text in
// the database, with their number, where there were any; whether there were.
bool show_not_numbers(console::Console& console, const console::Messages& messages, std::size_t count);

// The field table, three fields to a row, with the input's names; then the
// size of the dBase III header, bright; then a notice for each name written
// otherwise than stored, "OLD -> NEW" bright.
void show_fields(console::Console& console, const console::Messages& messages,
                 const engine::Dbase2Header& header, const std::vector<engine::FieldName>& names,
                 std::uint16_t header_size);

// The notices of show_fields alone, for a quiet run: one for each name
// written otherwise than stored; whether there was one.
bool show_field_notices(console::Console& console, const console::Messages& messages,
                        const engine::Dbase2Header& header, const std::vector<engine::FieldName>& names);

}  // namespace upgrade::driver
