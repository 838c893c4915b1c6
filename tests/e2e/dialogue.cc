#include "tests/e2e/dialogue.h"

#include "console/messages.h"
#include "tests/expected_conversion.h"
#include "text/cp437.h"

namespace upgrade::e2e {

namespace {

// A language's texts from its message catalogue, as the terminal shows them.
Language language_of(const char* name, std::string program, const console::Messages& messages) {
  const auto shown = [](std::string_view text) { return text::cp437_to_utf8(text); };
  return {
      .name = name,
      .program = std::move(program),
      .title = shown(messages.MSG_TITLE),
      .prompt = shown(messages.MSG_PROMPT),
      .not_found = shown(messages.MSG_NOT_FOUND),
      .dbf_refused_1 = shown(messages.MSG_DBF_REFUSED_1),
      .dbf_refused_2 = shown(messages.MSG_DBF_REFUSED_2),
      .dbf_refused_3 = shown(messages.MSG_DBF_REFUSED_3),
      .cannot_create = shown(messages.MSG_CANNOT_CREATE),
      .header_incomplete = shown(messages.MSG_HEADER_INCOMPLETE),
      .not_dbase2 = shown(messages.MSG_NOT_DBASE2),
      .last_update = shown(messages.MSG_LAST_UPDATE),
      .record_count = shown(messages.MSG_RECORD_COUNT),
      .record_length = shown(messages.MSG_RECORD_LENGTH),
      .bytes = shown(messages.MSG_BYTES),
      .length_used = shown(messages.MSG_LENGTH_USED),
      .more_records = shown(messages.MSG_MORE_RECORDS),
      .file_ends = shown(messages.MSG_FILE_ENDS),
      .flags_mended = shown(messages.MSG_FLAGS_MENDED),
      .fields_title = shown(messages.MSG_FIELDS_TITLE),
      .field_heading = shown(messages.MSG_FIELD_HEADING),
      .header_size = shown(messages.MSG_HEADER_SIZE),
      .join = shown(messages.MSG_JOIN),
      .converted = shown(messages.MSG_CONVERTED),
      .no_target_directory = shown(messages.MSG_NO_TARGET_DIRECTORY),
      .written_twice = shown(messages.MSG_WRITTEN_TWICE),
      .summary_converted = shown(messages.MSG_SUMMARY_CONVERTED),
      .summary_refused = shown(messages.MSG_SUMMARY_REFUSED),
      .dbf_elsewhere = shown(messages.MSG_DBF_ELSEWHERE),
      .deleted = shown(messages.MSG_DELETED),
      .not_converted = shown(messages.MSG_NOT_CONVERTED),
      .checked = shown(messages.MSG_CHECKED),
      .summary_checked = shown(messages.MSG_SUMMARY_CHECKED),
  };
}

}  // namespace

const Language& english() {
  static const Language language = language_of("English", program_en(), console::ENGLISH_MESSAGES);
  return language;
}

const Language& german() {
  static const Language language = language_of("German", program_de(), console::GERMAN_MESSAGES);
  return language;
}

std::vector<Language> both_languages() { return {english(), german()}; }

SampleDatabase database_with(const testing::Dbase2Layout& layout, int records) {
  SampleDatabase db;
  db.layout = layout;
  db.layout.record_count = static_cast<std::uint16_t>(records);
  db.input = testing::dbase2_header(db.layout);
  const std::uint16_t length = testing::record_length_of(db.layout);
  for (int r = 0; r < records; ++r) {
    db.input.push_back(' ');
    for (std::uint16_t i = 1; i < length; ++i) {
      db.input.push_back(static_cast<std::uint8_t>('A' + (r + i) % 26));
    }
  }
  db.input.push_back(0x1A);
  db.expected_output = testing::expected_dbase3(db.input);
  return db;
}

SampleDatabase sample_database(int records) {
  testing::Dbase2Layout layout;
  layout.month = 3;
  layout.day = 7;
  layout.year = 88;
  layout.record_count = static_cast<std::uint16_t>(records);
  layout.fields = {
      {.name = "NAME", .type = 'C', .length = 20},
      {.name = "city", .type = 'C', .length = 9},
      {.name = "AMOUNT", .type = 'N', .length = 100, .decimals = 2},
      {.name = "D", .type = 'D', .length = 8},
  };
  return database_with(layout, records);
}

std::vector<std::string> sample_report(const Language& l) {
  const std::string heading = l.field_heading + l.field_heading + l.field_heading;
  std::string rule;
  for (int i = 0; i < 72; ++i) rule += "─";
  return {
      l.last_update + "7.3.1988",
      l.record_count + "2",
      l.record_length + "138" + l.bytes,
      "",
      trimmed(l.fields_title),
      trimmed(heading),
      rule,
      "NAME      C   20        city      C    9        AMOUNT    N  100",
      "D         D    8",
      "",
      l.header_size + "161" + l.bytes,
  };
}

std::string trimmed(std::string text) {
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

std::vector<std::string> texts(const std::vector<Line>& lines) {
  std::vector<std::string> out;
  for (const Line& line : lines) out.push_back(line.text());
  return out;
}

}  // namespace upgrade::e2e
