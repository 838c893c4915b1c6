#include "driver/report.h"

#include <algorithm>
#include <string>

#include "console/messages.h"

namespace upgrade::driver {

using namespace console;

namespace {

constexpr std::uint8_t RULE = 0xC4;  // a horizontal line in code page 437
constexpr int RULE_WIDTH = 72;       // a full row of three entries
constexpr int FIELDS_PER_ROW = 3;

// A report line: the label, then the size and " Bytes", bright.
void show_size(Console& console, const Messages& messages, MessageText label, std::uint16_t bytes) {
  console.write_text(label);
  console.bright_on();
  console.write_number(bytes);
  console.write_text(messages.MSG_BYTES);
  console.end_line();
  console.bright_off();
}

// One entry of 24 columns, appended to `text`: the name's first 10 bytes as
// stored (0x00 as a space), the type, the length right-aligned in 3 columns.
void append_field(std::string& text, const engine::Dbase2Field& field) {
  char entry[24];
  for (std::size_t i = 0; i < engine::FIELD_NAME_SIZE - 1; ++i) {
    entry[i] = static_cast<char>(field.name[i] == 0x00 ? ' ' : field.name[i]);
  }
  entry[10] = static_cast<char>(field.type);
  entry[11] = ' ';
  entry[12] = ' ';
  const unsigned length = field.length;
  entry[13] = length < 100 ? ' ' : static_cast<char>('0' + length / 100);
  entry[14] = length < 10 ? ' ' : static_cast<char>('0' + length / 10 % 10);
  entry[15] = static_cast<char>('0' + length % 10);
  std::fill(entry + 16, entry + 24, ' ');
  text.append(entry, sizeof entry);
}

// A notice: the text, then the number (a record count or length, or a
// number of records: at most 65535), bright to the end of its line.
void show_notice(Console& console, MessageText text, std::size_t number) {
  console.write_text(text);
  console.bright_on();
  console.write_number(static_cast<std::uint16_t>(number));
  console.end_line();
  console.bright_off();
}

}  // namespace

void show_header(Console& console, const Messages& messages, const engine::Dbase2Header& header,
                 const engine::RecordPlan& records) {
  console.write_text(messages.MSG_LAST_UPDATE);
  console.bright_on();
  console.write_number(header.day);
  console.write_char('.');
  console.write_number(header.month);
  console.write_text(".19");
  console.write_number(header.year);
  console.end_line();
  console.bright_off();

  console.write_text(messages.MSG_RECORD_COUNT);
  console.bright_on();
  console.write_number(header.record_count);
  console.end_line();
  console.bright_off();

  show_size(console, messages, messages.MSG_RECORD_LENGTH, header.record_length);
  show_record_notices(console, messages, header, records);
}

bool show_record_notices(Console& console, const Messages& messages, const engine::Dbase2Header& header,
                         const engine::RecordPlan& records) {
  if (records.length != header.record_length) show_notice(console, messages.MSG_LENGTH_USED, records.length);
  using engine::CountFrom;
  bool noticed = records.length != header.record_length;
  if (records.count_from == CountFrom::EARLY_END_MARK) {
    show_notice(console, messages.MSG_EARLY_END_MARK, records.count);
    noticed = true;
  }
  if (records.count_from == CountFrom::END_MARK_LATER) {
    show_notice(console, messages.MSG_MORE_RECORDS, records.count);
    noticed = true;
  }
  if (records.count_from == CountFrom::FILE_END) {
    show_notice(console, messages.MSG_FILE_ENDS, records.count);
    noticed = true;
  }
  if (records.bytes_left > 0) {
    console.write_text(messages.MSG_BYTES_LEFT);
    console.bright_on();
    console.write_text(std::to_string(records.bytes_left));
    console.end_line();
    console.bright_off();
    noticed = true;
  }
  return noticed;
}

void show_file_ends(Console& console, const Messages& messages, std::size_t count) {
  show_notice(console, messages.MSG_FILE_ENDS, count);
}

bool show_copy_notices(Console& console, const Messages& messages, const engine::CopiedRecords& copied) {
  if (copied.flags_mended > 0) show_notice(console, messages.MSG_FLAGS_MENDED, copied.flags_mended);
  if (copied.deleted > 0) show_notice(console, messages.MSG_DELETED, copied.deleted);
  return copied.flags_mended > 0 || copied.deleted > 0;
}

bool show_not_numbers(Console& console, const Messages& messages, std::size_t count) {
  if (count == 0) return false;
  // Values, not records: more than 65535 of them in a large table.
  console.write_text(messages.MSG_NOT_NUMBERS);
  console.bright_on();
  console.write_text(std::to_string(count));
  console.end_line();
  console.bright_off();
  return true;
}

void show_fields(Console& console, const Messages& messages, const engine::Dbase2Header& header,
                 const std::vector<engine::FieldName>& names, std::uint16_t header_size) {
  console.end_line();
  console.write_text(messages.MSG_FIELDS_TITLE);
  console.end_line();
  for (int i = 0; i < FIELDS_PER_ROW; ++i) console.write_text(messages.MSG_FIELD_HEADING);
  console.end_line();
  // The rule and the entries, put together first: the console goes through
  // its rules once for the whole table.
  const std::size_t rows = (header.fields.size() + FIELDS_PER_ROW - 1) / FIELDS_PER_ROW;
  std::string table;
  table.reserve(RULE_WIDTH + 2 + header.fields.size() * 24 + rows * 2 + 2);
  table.assign(RULE_WIDTH, static_cast<char>(RULE));
  table += "\r\n";
  std::size_t shown = 0;
  for (const engine::Dbase2Field& field : header.fields) {
    append_field(table, field);
    if (++shown % FIELDS_PER_ROW == 0) table += "\r\n";
  }
  if (shown % FIELDS_PER_ROW != 0) table += "\r\n";
  table += "\r\n";
  console.write_text(table);

  show_size(console, messages, messages.MSG_HEADER_SIZE, header_size);
  show_field_notices(console, messages, header, names);
}

bool show_field_notices(Console& console, const Messages& messages, const engine::Dbase2Header& header,
                        const std::vector<engine::FieldName>& names) {
  bool noticed = false;
  for (std::size_t f = 0; f < names.size() && f < header.fields.size(); ++f) {
    if (!names[f].changed) continue;
    console.write_text(messages.MSG_FIELD_RENAMED);
    console.bright_on();
    console.write_text(engine::stored_name(header.fields[f]));
    console.write_text(" -> ");
    console.write_text(names[f].name);
    console.end_line();
    console.bright_off();
    noticed = true;
  }
  return noticed;
}

}  // namespace upgrade::driver
