// The records as CSV, in place of the dBase III file: RFC 4180 (commas, CR LF
// line ends, quotation marks where a value needs them), UTF-8 without a byte
// order mark; the field names on the first line, then one line a live
// record.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <vector>

#include "engine/conversion.h"
#include "engine/field_values.h"
#include "host/file_system.h"

namespace upgrade::engine {

// One record's line, and the names' line, as CSV.
class CsvFormat {
 public:
  CsvFormat(const std::vector<Dbase2Field>& fields, std::size_t record_length);
  // The first line: `names` (A-Z, 0-9 and '_' only, so never quoted).
  static void append_names(const std::vector<FieldName>& names, std::string& out);
  // The line of `record`, flag byte first.
  void append_record(std::span<const std::uint8_t> record, std::string& out);

 private:
  const std::vector<Dbase2Field>& fields_;
  std::vector<FieldSlice> slices_;
  std::string value_;
};

// Writes the CSV of the planned records of `conversion` to `output`, in
// writes of up to COPY_BUFFER_SIZE bytes and more (one line stays whole),
// the last one reported at FINISH_OUTPUT. Returns how many records were
// marked deleted and left out.
std::size_t export_csv(Conversion& conversion, host::FileSystem& file_system, host::FileHandle output);

}  // namespace upgrade::engine
