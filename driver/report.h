// The report of a conversion on the console: the values of the dBase II
// header, the table of its fields and the size of the new header.
#pragma once

#include "console/console.h"
#include "console/messages.h"
#include "engine/conversion.h"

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

// The field table, three fields to a row, then the size of the dBase III
// header, bright.
void show_fields(console::Console& console, const console::Messages& messages,
                 const engine::Dbase2Header& header, std::uint16_t header_size);

}  // namespace upgrade::driver
