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
      .title = shown(messages.title),
      .prompt = shown(messages.prompt),
      .not_found = shown(messages.not_found),
      .dbf_refused_1 = shown(messages.dbf_refused_1),
      .dbf_refused_2 = shown(messages.dbf_refused_2),
      .dbf_refused_3 = shown(messages.dbf_refused_3),
      .cannot_create = shown(messages.cannot_create),
      .header_incomplete = shown(messages.header_incomplete),
      .not_dbase2 = shown(messages.not_dbase2),
      .last_update = shown(messages.last_update),
      .record_count = shown(messages.record_count),
      .record_length = shown(messages.record_length),
      .bytes = shown(messages.bytes),
      .length_used = shown(messages.length_used),
      .more_records = shown(messages.more_records),
      .file_ends = shown(messages.file_ends),
      .flags_mended = shown(messages.flags_mended),
      .fields_title = shown(messages.fields_title),
      .field_heading = shown(messages.field_heading),
      .header_size = shown(messages.header_size),
      .join = shown(messages.join),
      .converted = shown(messages.converted),
      .no_target_directory = shown(messages.no_target_directory),
      .written_twice = shown(messages.written_twice),
      .summary_converted = shown(messages.summary_converted),
      .summary_refused = shown(messages.summary_refused),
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
