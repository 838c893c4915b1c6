#include "engine/csv_export.h"

#include <cerrno>

#include "engine/run_time_error.h"

namespace upgrade::engine {
namespace {

// Whether RFC 4180 wants the value in quotation marks.
bool needs_quotes(const std::string& value) { return value.find_first_of(",\"\r\n") != std::string::npos; }

void write_all(host::FileSystem& file_system, host::FileHandle output, const std::string& text,
               ErrorSite site) {
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
  std::size_t done = 0;
  while (done < text.size()) {
    const host::IoResult result = file_system.write(output, bytes + done, text.size() - done);
    if (result.error != 0) throw RunTimeError{result.error, site};
    if (result.count == 0) throw RunTimeError{ENOSPC, site};
    done += result.count;
  }
}

}  // namespace

CsvFormat::CsvFormat(const std::vector<Dbase2Field>& fields, std::size_t record_length)
    : fields_(fields), slices_(field_slices(fields, record_length)) {}

void CsvFormat::append_names(const std::vector<FieldName>& names, std::string& out) {
  for (std::size_t f = 0; f < names.size(); ++f) {
    if (f > 0) out += ',';
    out += names[f].name;
  }
  out += "\r\n";
}

void CsvFormat::append_record(std::span<const std::uint8_t> record, std::string& out) {
  for (std::size_t f = 0; f < fields_.size(); ++f) {
    if (f > 0) out += ',';
    value_.clear();
    append_value(fields_[f], record.subspan(slices_[f].offset, slices_[f].length), value_);
    if (!needs_quotes(value_)) {
      out += value_;
      continue;
    }
    out += '"';
    for (const char c : value_) {
      if (c == '"') out += '"';
      out += c;
    }
    out += '"';
  }
  out += "\r\n";
}

std::size_t export_csv(Conversion& conversion, host::FileSystem& file_system, host::FileHandle output) {
  const ConversionState& state = conversion.state();
  CsvFormat format(state.input.fields, state.records.length);
  std::string text;
  text.reserve(COPY_BUFFER_SIZE + 4096);
  CsvFormat::append_names(state.names, text);
  const std::size_t deleted = conversion.read_live_records([&](std::span<const std::uint8_t> record) {
    format.append_record(record, text);
    if (text.size() >= COPY_BUFFER_SIZE) {
      write_all(file_system, output, text, ErrorSite::WRITE_OUTPUT);
      text.clear();
    }
  });
  write_all(file_system, output, text, ErrorSite::FINISH_OUTPUT);
  return deleted;
}

}  // namespace upgrade::engine
