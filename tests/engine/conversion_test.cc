/*
 * Runs whole dBase II files through the conversion and compares the dBase III bytes and the screen
 * report with expected results. convert drives every test: it checks the input, converts header,
 * fields and records in that order, prints the report between the steps and returns it all as one
 * Outcome. Inputs are built by dbase2_header from a layout, mostly followed by a tail of records,
 * end mark and leftovers. Expected bytes come from expected_dbase3, and the tables add figures
 * worked by hand, so the two can be held against each other.
 */
#include "engine/conversion.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>

#include "console/console.h"
#include "driver/report.h"
#include "tests/dbase2_builder.h"
#include "tests/expected_conversion.h"
#include "tests/fakes.h"
#include "tests/message_texts.h"

namespace upgrade::engine {
namespace {

using testing::Dbase2Layout;
using testing::english_text;
using testing::FakeTerminal;
using testing::FieldLayout;
using testing::MemoryFileSystem;
using Bytes = std::vector<std::uint8_t>;

// When the input is refused only check is set and the other members keep their defaults, so a test
// must look at check before it indexes output.
struct Outcome {
  Bytes output;
  std::string screen;
  ConversionState state;
  std::uint16_t header_size = 0;  // as convert_fields returns it
  CopiedRecords copied;           // as copy_records returns it
  InputCheck check;
};

// The conversion steps and their report, in the order the program runs them,
// from a file or, as a pipe delivers it, from the standard input.
Outcome convert(const Bytes& input, testing::Reading reading = testing::Reading::FILE) {
  MemoryFileSystem fs;
  // The same bytes serve as file and as standard input; the name opened below decides which is
  // read. A file can be looked at ahead and a stream cannot, so a damaged table may come out
  // differently from the two.
  fs.files["IN"] = input;
  fs.standard_input = input;
  FakeTerminal terminal(true, 200);
  console::Console console(terminal);
  Conversion conversion(fs);
  Outcome run;
  const host::FileName name{.bytes = reading == testing::Reading::FILE ? "IN" : ""};
  run.check = conversion.start_input(*fs.open_input(name));
  if (run.check != InputCheck::DBASE2) return run;
  const host::FileHandle output = testing::create_output(fs, {.bytes = "OUT"});
  conversion.start_output(output);
  conversion.convert_header();
  // The records as the header step settled them go along with the input's own words, since the
  // report prints the stored count and length and, below them, what departs from them.
  driver::show_header(console, console::ENGLISH_MESSAGES, conversion.state().input,
                      conversion.state().records);
  run.header_size = conversion.convert_fields();
  driver::show_fields(console, console::ENGLISH_MESSAGES, conversion.state().input, conversion.state().names,
                      run.header_size);
  // Copies the records and completes the output: no step writes after it, so the whole file can be
  // taken below.
  run.copied = conversion.copy_records();
  driver::show_copy_notices(console, console::ENGLISH_MESSAGES, run.copied);
  run.output = fs.written(output);
  console.flush();
  run.screen = terminal.output;
  run.state = conversion.state();
  return run;
}

// Names run F0, F1 and so on, so no two fields share a name, which would make the conversion
// rename one of them.
std::vector<FieldLayout> fields(std::size_t count, std::uint8_t length = 5) {
  std::vector<FieldLayout> out;
  for (std::size_t i = 0; i < count; ++i) {
    std::string name = "F";  // built by appending: GCC 12 warns falsely on "F" + std::to_string(i)
    name += std::to_string(i);
    out.push_back({name, 'C', length, 0});
  }
  return out;
}

Bytes repeat(std::size_t count, std::uint8_t byte) { return Bytes(count, byte); }

Bytes concat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

struct Case {
  const char* name;
  Dbase2Layout layout;
  Bytes tail;          // the input after the header: records, end mark, leftovers
  std::size_t copied;  // how many bytes from input offset 521 on reach the output
};

// Records of `length` bytes each, the flag byte counted in, as real files
// count it.
Bytes records(std::size_t count, std::uint16_t length, std::uint8_t fill = 'x') {
  Bytes out;
  for (std::size_t r = 0; r < count; ++r) {
    if (length == 0) break;  // a record holds its flag byte at least
    const std::size_t start = out.size();
    out.resize(start + length, fill);
    // Every third record is marked deleted: of 7 records those at index 2 and 5. The deleted count
    // in ReportAndFieldTable, 4 of 12, rests on this.
    out[start] = r % 3 == 2 ? '*' : ' ';
  }
  return out;
}

const std::string BRIGHT = "\x1b[1m";

// What the last disk sector held behind the end mark: old records, zeros,
// more end marks.
const Bytes LEFTOVERS = {' ', '5', '4', 'G', 'O', 'R', 'T', 0x1A, 0, 0, 0x1A, 0xE5, 0xE5};

// The figure copied is whole records times record length. Where the layout gives no length, that
// is the sum of the field lengths plus one flag byte, so one 4-byte field makes records of 5.
std::vector<Case> cases() {
  std::vector<Case> c;
  c.push_back({"count 0", {.fields = {{"A", 'C', 4}}}, {0x1A}, 0});
  c.push_back({"count 0, leftovers", {.fields = {{"A", 'C', 4}}}, concat({{0x1A}, LEFTOVERS}), 0});
  c.push_back({"count 0, stray record length",
               {.record_length = 8224, .fields = {{"A", 'C', 4}}},
               concat({{0x1A}, LEFTOVERS}),
               0});
  c.push_back({"no fields", {.fields = {}}, {0x1A}, 0});
  c.push_back(
      {"one record", {.record_count = 1, .fields = {{"NAME", 'C', 4}}}, concat({records(1, 5), {0x1A}}), 5});
  c.push_back({"many records, leftovers after the end mark",
               {.record_count = 7, .fields = {{"NAME", 'C', 4}}},
               concat({records(7, 5), {0x1A}, LEFTOVERS}),
               35});
  c.push_back(
      {"three fields", {.record_count = 1, .fields = fields(3)}, concat({records(1, 16), {0x1A}}), 16});
  // 32 descriptors are the most that end before the records: 8 + 32 * 16 = 520 is the place of the
  // terminator, and the first record follows at 521.
  c.push_back(
      {"32 fields", {.record_count = 2, .fields = fields(32, 2)}, concat({records(2, 65), {0x1A}}), 130});
  // With more than 32 descriptors the list runs past 521, where the records
  // still start: the descriptors' own bytes are taken as the record.
  c.push_back({"40 fields", {.record_count = 1, .fields = fields(40, 1)}, {'A', 'B'}, 41});
  c.push_back({"lengths 0 9 10 99 100 255",
               {.record_count = 1,
                .fields = {{"A", 'C', 0},
                           {"B", 'C', 9},
                           {"C", 'C', 10},
                           {"D", 'N', 99, 2},
                           {"E", 'C', 100},
                           {"F", 'C', 255}}},
               concat({records(1, 474), {0x1A}}),
               474});
  // The explicit length 4 keeps the zero byte inside the second name. The 0x0D in the fourth name
  // does not end the list, since a terminator counts only where a descriptor would begin.
  c.push_back({"names",
               {.fields = {{"lower", 'c', 3},
                           {std::string("A\0b~", 4), 'C', 1},
                           {"ELEVENBYTES", 'L', 1},
                           {"X\rY", 'C', 1},
                           {"NUM1`{|}", 'N', 2}}},
               {0x1A},
               0});
  // A 0x1A among the declared records is data, but as a flag byte.
  c.push_back({"0x1A inside a field",
               {.record_count = 2, .fields = {{"A", 'C', 4}}},
               {' ', 0x1A, 'b', 0x1A, 0x1A, ' ', 'e', 'f', 'g', 0x1A, 0x1A},
               10});
  // The flags stand at 0 and 5 of the tail. The 0x1A at 10 is the first one on a record boundary
  // and so ends the table; the last one is a leftover.
  c.push_back({"0x1A on every byte but the flags",
               {.record_count = 2, .fields = {{"A", 'C', 4}}},
               concat({{' '}, repeat(4, 0x1A), {'*'}, repeat(6, 0x1A)}),
               10});
  c.push_back({"no end mark", {.record_count = 3, .fields = {{"A", 'C', 3}}}, records(3, 4), 12});
  // A file cut short gives its whole records.
  c.push_back({"ends inside a record",
               {.record_count = 5, .fields = {{"A", 'C', 9}}},
               concat({records(1, 10), {' ', 'a', 'b'}}),
               10});
  // Records are 3 bytes long, so the lone flag byte is no whole record and only 3 of the 4 bytes
  // are copied.
  c.push_back(
      {"ends after a flag byte", {.record_count = 2, .fields = {{"A", 'C', 2}}}, {' ', 'a', 'b', '*'}, 3});
  c.push_back({"header only, records declared", {.record_count = 4, .fields = {{"A", 'C', 1}}}, {}, 0});
  c.push_back({"header only", {.fields = {{"A", 'C', 1}}}, {}, 0});
  // Sizes against the 16384-byte blocks: records across a block boundary, a
  // record longer than a block, and inputs of exactly one and two blocks.
  c.push_back({"records across a block boundary",
               {.record_count = 200, .fields = {{"T", 'C', 99}}},
               concat({records(200, 100), {0x1A}, LEFTOVERS}),
               20000});
  // At 20001 bytes each record crosses at least one block edge, and its 0x1A filling must pass as
  // data. The stored length is larger than the one 200-byte field needs, and it stays.
  c.push_back({"a record longer than a block",
               {.record_count = 2, .record_length = 20001, .fields = {{"LONG", 'C', 200}}},
               concat({records(2, 20001, 0x1A), {0x1A, 'j'}}),
               40002});
  // 521 + 15863 = 16384, so the data ends exactly with the first block. Without fields a record is
  // its flag byte alone.
  c.push_back({"input of 16384 bytes", {.record_count = 15863, .fields = {}}, repeat(15863, ' '), 15863});
  // 521 + 10749 * 3 = 32768, the end of the second block, with no end mark to stop at.
  c.push_back({"input of 32768 bytes, records to its end",
               {.record_count = 10749, .fields = {{"B", 'C', 2}}},
               records(10749, 3, 'b'),
               32247});
  c.push_back({"output of several blocks",
               {.record_count = 1000, .fields = {{"T", 'C', 99}}},
               concat({records(1000, 100), {0x1A}}),
               100000});
  return c;
}

TEST(Conversion, WholeOutputsByteForByte) {
  for (const Case& c : cases()) {
    const Dbase2Layout& layout = c.layout;
    Bytes input = testing::dbase2_header(layout);
    input.insert(input.end(), c.tail.begin(), c.tail.end());
    const Bytes expected = testing::expected_dbase3(input);
    // 32 fixed bytes, 32 for each field and one terminator: 3 fields give 129. Testing the
    // expectation before converting keeps a wrong expectation apart from a wrong conversion.
    const std::size_t header_size = 32 * layout.fields.size() + 33;
    // The figures of the table and the rule agree: the header, `copied`
    // bytes of the input from 521 on, one end mark.
    ASSERT_EQ(expected.size(), header_size + c.copied + 1) << c.name;
    ASSERT_TRUE(std::equal(expected.begin() + header_size, expected.end() - 1, input.begin() + 521))
        << c.name;
    ASSERT_EQ(expected.back(), 0x1A) << c.name;
    const Outcome run = convert(input);
    ASSERT_EQ(run.check, InputCheck::DBASE2) << c.name;
    EXPECT_EQ(run.output.size(), expected.size()) << c.name;
    EXPECT_EQ(run.output, expected) << c.name;
    EXPECT_EQ(run.state.input.fields.size(), layout.fields.size()) << c.name;
  }
}

// Damaged tables: the output holds the records the fields and the end mark
// show, each flag byte ' ' or '*', and the report says what was mended.
struct Notice {
  testing::Message text;
  unsigned number;
};

struct DamagedCase {
  const char* name;
  std::uint16_t count;   // the header's words
  std::uint16_t length;  // (the fields: one of 4 bytes, 5 a record with the flag)
  Bytes tail;
  unsigned written_count;  // the output's header words
  unsigned written_length;
  std::vector<Notice> notices;  // below the record length line, in order
  std::size_t flags_mended;
};

// Records are 5 bytes long unless an entry says otherwise, so the boundaries in tail fall at 0, 5,
// 10 and so on. The figure in a MSG_BYTES_LEFT notice counts what lies behind the last record
// copied, an end mark included.
std::vector<DamagedCase> damaged_cases() {
  using console::Messages;
  const Bytes end = {0x1A};
  std::vector<DamagedCase> c;
  c.push_back({"consistent", 3, 5, concat({records(3, 5), end, LEFTOVERS}), 3, 5, {}, 0});
  // A fourth record with a proper flag, followed by an end mark on a boundary, bears out one
  // record more than counted. The leftovers behind the mark do not matter.
  c.push_back({"stale count: 3 counted, 4 before the end mark",
               3,
               5,
               concat({records(4, 5), end, LEFTOVERS}),
               4,
               5,
               {{&Messages::MSG_MORE_RECORDS, 4}},
               0});
  c.push_back({"0 counted, 2 before the end mark, one deleted",
               0,
               5,
               concat({{' ', 'a', 'b', 'c', 'd', '*', 'e', 'f', 'g', 'h'}, end}),
               2,
               5,
               {{&Messages::MSG_MORE_RECORDS, 2}},
               0});
  // Reaching an end mark is not enough: the flag 'x' breaks the run of records, so the count stays
  // at 3, and the 5 record bytes and the mark are left, 6 in all.
  c.push_back({"no recovery: a record after the count with another flag byte",
               3,
               5,
               concat({records(3, 5), {'x', 'a', 'b', 'c', 'd'}, end}),
               3,
               5,
               {{&Messages::MSG_BYTES_LEFT, 6}},
               0});
  // Behind the counted records the marks stand at 2 and 6, while the boundaries are at 0 and 5, so
  // neither mark ends a table.
  c.push_back({"no recovery: no end mark at a record boundary",
               3,
               5,
               concat({records(3, 5), {' ', 'a', 0x1A, 'c', ' ', 'x', 0x1A}}),
               3,
               5,
               {{&Messages::MSG_BYTES_LEFT, 7}},
               0});
  // Three more well-formed records are not taken, since no end mark follows to bear them out; 3 *
  // 5 = 15 bytes are left.
  c.push_back({"no recovery: leftovers to the end, no end mark",
               2,
               5,
               concat({records(2, 5), records(3, 5)}),
               2,
               5,
               {{&Messages::MSG_BYTES_LEFT, 15}},
               0});
  c.push_back({"ends inside its 4th record, 100 counted",
               100,
               5,
               concat({records(3, 5), {' ', 'a'}}),
               3,
               5,
               {{&Messages::MSG_FILE_ENDS, 3}},
               0});
  c.push_back(
      {"ends inside its first record", 4, 5, {' ', 'a', 'b'}, 0, 5, {{&Messages::MSG_FILE_ENDS, 0}}, 0});
  c.push_back({"65535 counted, 3 present",
               65535,
               5,
               concat({records(3, 5), end}),
               3,
               5,
               {{&Messages::MSG_EARLY_END_MARK, 3}},
               0});
  // A count too high: the sector padding and old rows behind the end mark
  // stay behind it.
  c.push_back({"8 counted, 3 records, the end mark and zero padding",
               8,
               5,
               concat({records(3, 5), end, Bytes(40, 0x00)}),
               3,
               5,
               {{&Messages::MSG_EARLY_END_MARK, 3}},
               0});
  // The tail has 44 bytes, enough for the 8 * 5 counted, so the file's size alone would not show
  // that the count is too high. The mark at 15, reached over proper flags, does.
  c.push_back({"8 counted, the end mark after 3 records, old deleted rows behind it",
               8,
               5,
               concat({records(3, 5), end, records(2, 5, 'o'), {'*', 'o', 'l', 'd', ' '}, LEFTOVERS}),
               3,
               5,
               {{&Messages::MSG_EARLY_END_MARK, 3}},
               0});
  // The 'x' at 10 comes before the mark at 15, so the mark is not believed and all 8 records are
  // copied. Mended are the 'x', the 0x1A at 15 and the zeros at 20, 25, 30 and 35, six in all; 56
  // - 40 = 16 bytes are left.
  c.push_back({"end mark among the counted records behind an odd flag: no early end",
               8,
               5,
               concat({records(2, 5), {'x', 'a', 'b', 'c', 'd'}, end, Bytes(40, 0x00)}),
               8,
               5,
               {{&Messages::MSG_BYTES_LEFT, 16}},
               6});
  // The mark at 10 stands right behind the 2 counted records and bears the count out, so the 0x1A
  // at 0 is a damaged flag and not the end of an empty table.
  c.push_back({"end mark as the first flag, the counted records confirmed by the one after them",
               2,
               5,
               concat({{0x1A, 'a', 'b', 'c', 'd', ' ', 'e', 'f', 'g', 'h'}, end}),
               2,
               5,
               {},
               1});
  c.push_back({"record length 0 with records",
               3,
               0,
               concat({records(3, 5), end}),
               3,
               5,
               {{&Messages::MSG_LENGTH_USED, 5}},
               0});
  c.push_back({"a length shorter than the fields (no flag byte counted)",
               3,
               4,
               concat({records(3, 5), end}),
               3,
               5,
               {{&Messages::MSG_LENGTH_USED, 5}},
               0});
  // 0x3A00 is 14848, more than the 44 bytes behind the header, while 6 records of 5 bytes lead to
  // an end mark at 30.
  c.push_back({"length word 0x3A00, records of the fields' length and their end mark",
               6,
               0x3A00,
               concat({records(6, 5), end, LEFTOVERS}),
               6,
               5,
               {{&Messages::MSG_LENGTH_USED, 5}},
               0});
  // A length above what the fields need stands when the data bears it out: 3 * 8 = 24 is where the
  // end mark lies.
  c.push_back({"a length longer than the fields, records of that length, then the end mark",
               3,
               8,
               concat({records(3, 8), end}),
               3,
               8,
               {},
               0});
  c.push_back(
      {"empty, length 8224", 0, 8224, concat({end, LEFTOVERS}), 0, 5, {{&Messages::MSG_LENGTH_USED, 5}}, 0});
  // The flags at 0, 5, 10 and 15 are 0x1A, 'x', '*' and 0x00; the '*' is proper, which leaves
  // three to mend.
  c.push_back({"0x1A as the first flag, flags x and 0x00 among the counted records",
               4,
               5,
               concat({{0x1A, 'a', 'b', 'c', 'd', 'x',  'e', 'f', 'g', 'h',
                        '*',  'i', 'j', 'k', 'l', 0x00, 'm', 'n', 'o', 'p'},
                       end}),
               4,
               5,
               {},
               3});
  // The length notice comes first; the extra records can be found only with the length of 5
  // already settled.
  c.push_back({"stale count and length 0",
               2,
               0,
               concat({records(4, 5), end}),
               4,
               5,
               {{&Messages::MSG_LENGTH_USED, 5}, {&Messages::MSG_MORE_RECORDS, 4}},
               0});
  return c;
}

// The report's notice lines, from the record length line to the blank line.
std::vector<std::string> notice_lines(const std::string& screen) {
  // The record length line is the first to end with this text and a line end, so the search stops
  // there and not at the header size line further down.
  const std::string bytes_line = english_text(&console::Messages::MSG_BYTES) + "\r\n";
  std::size_t at = screen.find(bytes_line) + bytes_line.size();
  std::vector<std::string> lines;
  for (;;) {
    const std::size_t line_end = screen.find("\r\n", at);
    std::string line = screen.substr(at, line_end - at);
    at = line_end + 2;
    if (line.rfind("\x1b[22m", 0) == 0) line.erase(0, 5);  // the bright value's end
    // With no notice, only the escape sequence and a line end follow the record length line, which
    // leaves an empty line here and so an empty list.
    if (line.empty()) return lines;
    lines.push_back(line);
  }
}

// Gives the line without its line end, as notice_lines does; callers that compare whole screen
// text add it.
std::string notice_line(testing::Message text, unsigned number) {
  return english_text(text) + BRIGHT + std::to_string(number);
}

TEST(Conversion, DamagedTables) {
  for (const DamagedCase& c : damaged_cases()) {
    SCOPED_TRACE(c.name);
    // With one 4-byte field the output header is 32 + 32 + 1 = 65 bytes, hence the 65 below, and a
    // fitting record has 5 bytes.
    Bytes input = testing::dbase2_header(
        {.record_count = c.count, .record_length = c.length, .fields = {{"A", 'C', 4}}});
    input.insert(input.end(), c.tail.begin(), c.tail.end());
    const Outcome run = convert(input);
    ASSERT_EQ(run.check, InputCheck::DBASE2);
    EXPECT_EQ(run.output, testing::expected_dbase3(input));
    EXPECT_EQ(run.output[4] | run.output[5] << 8, static_cast<int>(c.written_count));
    EXPECT_EQ(run.output[10] | run.output[11] << 8, static_cast<int>(c.written_length));
    // The records area is exactly count × length bytes, then one end mark.
    ASSERT_EQ(run.output.size(), 65 + c.written_count * c.written_length + 1);
    EXPECT_EQ(run.output.back(), 0x1A);
    for (std::size_t r = 0; r < c.written_count; ++r) {
      const std::uint8_t flag = run.output[65 + r * c.written_length];
      EXPECT_TRUE(flag == ' ' || flag == '*') << "record " << r;
    }
    // The report keeps the header's words, and says what departs from them.
    EXPECT_NE(run.screen.find(english_text(&console::Messages::MSG_RECORD_COUNT) + BRIGHT +
                              std::to_string(c.count) + "\r\n"),
              std::string::npos);
    EXPECT_NE(run.screen.find(english_text(&console::Messages::MSG_RECORD_LENGTH) + BRIGHT +
                              std::to_string(c.length) + english_text(&console::Messages::MSG_BYTES)),
              std::string::npos);
    std::vector<std::string> expected;
    for (const Notice& n : c.notices) expected.push_back(notice_line(n.text, n.number));
    EXPECT_EQ(notice_lines(run.screen), expected);
    const std::string flags = english_text(&console::Messages::MSG_FLAGS_MENDED);
    EXPECT_EQ(run.copied.flags_mended, c.flags_mended);
    if (c.flags_mended == 0) {
      EXPECT_EQ(run.screen.find(flags), std::string::npos);
    }
    // The records the output marks deleted, told below the header's size
    // after the flags mended.
    unsigned deleted = 0;
    for (std::size_t r = 0; r < c.written_count; ++r) deleted += run.output[65 + r * c.written_length] == '*';
    EXPECT_EQ(run.copied.deleted, deleted);
    // Holds all that may follow the header size line, mended flags first and deleted records
    // second. Because ends_with anchors it at the end of the screen, a further notice or another
    // order fails.
    std::string after_copy;
    if (c.flags_mended > 0) {
      after_copy += notice_line(&console::Messages::MSG_FLAGS_MENDED, static_cast<unsigned>(c.flags_mended)) +
                    "\r\n\x1b[22m";
    }
    if (deleted > 0) after_copy += notice_line(&console::Messages::MSG_DELETED, deleted) + "\r\n\x1b[22m";
    EXPECT_TRUE(
        run.screen.ends_with(english_text(&console::Messages::MSG_BYTES) + "\r\n\x1b[22m" + after_copy))
        << run.screen;
  }
}

// From a pipe nothing can be looked at ahead: the header's count stands,
// the length follows the fields where they do not fit it, and a file that
// ends early gives what it holds.
TEST(Conversion, DamagedTablesFromAStream) {
  struct Case {
    const char* name;
    std::uint16_t count, length;
    Bytes tail;
    unsigned written_count, written_length;
    // Record bytes in the output. They are 0 for the length word 0x3A00: it is not below what the
    // fields need, so it stands, and the 31 bytes behind the header do not make one record of
    // 14848. The written count is then 0 too.
    std::size_t copied;
  } cases[] = {
      {"stale count", 3, 5, concat({records(4, 5), {0x1A}}), 3, 5, 15},
      {"ends inside its 4th record", 100, 5, concat({records(3, 5), {' ', 'a'}}), 3, 5, 15},
      {"record length 0", 3, 0, concat({records(3, 5), {0x1A}}), 3, 5, 15},
      {"length word 0x3A00", 6, 0x3A00, concat({records(6, 5), {0x1A}}), 0, 0x3A00, 0},
      {"empty, length 8224", 0, 8224, {0x1A}, 0, 5, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Bytes input = testing::dbase2_header(
        {.record_count = c.count, .record_length = c.length, .fields = {{"A", 'C', 4}}});
    input.insert(input.end(), c.tail.begin(), c.tail.end());
    const Outcome run = convert(input, testing::Reading::STREAM);
    ASSERT_EQ(run.check, InputCheck::DBASE2);
    EXPECT_EQ(run.output, testing::expected_dbase3(input, testing::Reading::STREAM));
    EXPECT_EQ(run.output[4] | run.output[5] << 8, static_cast<int>(c.written_count));
    EXPECT_EQ(run.output[10] | run.output[11] << 8, static_cast<int>(c.written_length));
    EXPECT_EQ(run.output.size(), 65 + c.copied + 1);
  }
}

TEST(Conversion, FixedHeaderBytes) {
  // The stored length 300 exceeds the 24 bytes the fields need and is kept, as 65535 records of
  // that length lead to the end mark. The count is the largest its two-byte word can hold.
  Dbase2Layout layout{.month = 8,
                      .day = 27,
                      .year = 84,
                      .record_count = 0xFFFF,
                      .record_length = 0x012C,
                      .fields = {{"A", 'C', 10}, {"B", 'N', 5, 2}, {"C", 'D', 8}}};
  // The records the header counts, of the length it holds, and the end mark.
  const Bytes input = concat({testing::dbase2_header(layout), records(65535, 300), {0x1A}});
  const Outcome run = convert(input);
  Bytes fixed(32, 0x00);
  for (std::size_t i = 0; i < 12; ++i) {
    // In order: version, year, month, day, the count widened to four bytes, the header size 0x0081
    // = 129 and the record length 0x012C = 300, numbers low byte first.
    fixed[i] =
        std::array<std::uint8_t, 12>{0x03, 84, 8, 27, 0xFF, 0xFF, 0x00, 0x00, 0x81, 0x00, 0x2C, 0x01}[i];
  }
  fixed[29] = 0x01;  // code page 437
  EXPECT_EQ(Bytes(run.output.begin(), run.output.begin() + 32), fixed);
  // Field addresses 11, 21 and 26 from the lengths 10, 5 and 8.
  EXPECT_EQ(run.output[32 + 12], 0x0B);
  // Each address is the one before plus the length of the field there: 11 + 10 = 21, then 21 + 5 =
  // 26.
  EXPECT_EQ(run.output[64 + 12], 0x15);
  EXPECT_EQ(run.output[96 + 12], 0x1A);
  EXPECT_EQ(run.output[64 + 17], 2);
  EXPECT_EQ(run.header_size, 129);
  EXPECT_EQ(run.state.input.record_count, 65535);
  EXPECT_EQ(run.state.input.record_length, 300);
}

// dBase II writes month, day; a first byte that cannot be a month before a
// second that can is the day.
TEST(Conversion, DateBytes) {
  struct Case {
    std::uint8_t byte3, byte4;
    // 20, 1 becomes month 1 and day 20, while 13, 0 and 20, 31 offer no month in the second byte
    // and stay as they are. The day itself is not checked, so 255, 5 gives day 255.
    std::uint8_t month, day;  // output bytes 2 and 3
  } cases[] = {
      {8, 27, 8, 27}, {20, 1, 1, 20},   {13, 12, 12, 13}, {31, 12, 12, 31}, {12, 20, 12, 20},
      {13, 0, 13, 0}, {13, 13, 13, 13}, {20, 31, 20, 31}, {0, 0, 0, 0},     {255, 5, 5, 255},
  };
  for (const auto& c : cases) {
    Bytes input = testing::dbase2_header({.month = c.byte3, .day = c.byte4, .year = 88, .fields = {}});
    input.push_back(0x1A);
    const Outcome run = convert(input);
    const std::string shown = BRIGHT + std::to_string(c.day) + '.' + std::to_string(c.month) + ".1988\r\n";
    SCOPED_TRACE(std::to_string(c.byte3) + ", " + std::to_string(c.byte4));
    EXPECT_EQ(run.output[1], 88);
    EXPECT_EQ(run.output[2], c.month);
    EXPECT_EQ(run.output[3], c.day);
    EXPECT_NE(run.screen.find(shown), std::string::npos) << run.screen;
    EXPECT_EQ(run.output, testing::expected_dbase3(input));
  }
}

// An empty table gets a record length that fits its fields, so that readers
// open it; the report shows the header's value. Tables with records keep
// theirs.
TEST(Conversion, RecordLengthWordOfEmptyTables) {
  struct Case {
    const char* name;
    std::uint16_t count;
    std::uint16_t stored;
    std::vector<FieldLayout> fields;
    // Field lengths plus the flag byte: 230 + 154 + 1 = 385. With 300 fields of 255 the sum is
    // 76501, beyond the 65535 a two-byte word can hold, so the stored 7 stays.
    unsigned written;
  } cases[] = {
      {"empty, stray length (two spaces)", 0, 8224, {{"A", 'C', 4}, {"B", 'N', 5}}, 10},
      {"empty, another table's length", 0, 371, {{"A", 'C', 230}, {"B", 'C', 154}}, 385},
      {"empty, length 0", 0, 0, {{"A", 'C', 4}}, 5},
      {"empty, length fits", 0, 10, {{"A", 'C', 4}, {"B", 'N', 5}}, 10},
      {"empty, no fields", 0, 29541, {}, 1},
      {"empty, fields wider than a length can say", 0, 7, fields(300, 255), 7},
      {"records, length as stored", 2, 8224, {{"A", 'C', 4}}, 8224},
  };
  for (const auto& c : cases) {
    Bytes input =
        testing::dbase2_header({.record_count = c.count, .record_length = c.stored, .fields = c.fields});
    input.push_back(0x1A);
    const Outcome run = convert(input);
    ASSERT_EQ(run.check, InputCheck::DBASE2) << c.name;
    EXPECT_EQ(run.output[10] | run.output[11] << 8, static_cast<int>(c.written)) << c.name;
    EXPECT_EQ(run.state.input.record_length, c.stored) << c.name;
    EXPECT_NE(run.screen.find(BRIGHT + std::to_string(c.stored) +
                              english_text(&console::Messages::MSG_BYTES) + "\r\n"),
              std::string::npos)
        << c.name;
    EXPECT_EQ(run.output, testing::expected_dbase3(input)) << c.name;
  }
}

TEST(Conversion, HeaderSizes) {
  // The size is 32 * count + 33. At 510 fields that is 16353, still within one 16384-byte block;
  // 511 would make 16385, and InputsThatAreRefused expects that many to be turned down.
  for (auto [count, size] : {std::pair{0, 33}, {1, 65}, {3, 129}, {32, 1057}, {510, 16353}}) {
    Dbase2Layout layout{.fields = fields(static_cast<std::size_t>(count), 1)};
    Bytes input = testing::dbase2_header(layout);
    input.push_back(0x1A);
    const Outcome run = convert(input);
    ASSERT_EQ(run.check, InputCheck::DBASE2) << count;
    EXPECT_EQ(run.output[8] | run.output[9] << 8, size) << count;
    EXPECT_EQ(run.header_size, size) << count;
  }
}

TEST(Conversion, InputsThatAreRefused) {
  Dbase2Layout one{.fields = {{"A", 'C', 1}}};
  const Bytes good = testing::dbase2_header(one);
  // Filled with 0x0D, yet each place where a descriptor would begin (8, 24, 40 and so on) gets an
  // 'A' in the loop below, so the list has no terminator although the byte is all around.
  Bytes off_places = concat({Bytes(good.begin(), good.begin() + 8), repeat(600, 0x0D)});
  for (std::size_t k = 0; 8 + 16 * k < off_places.size(); ++k) off_places[8 + 16 * k] = 'A';
  // Takes the input by value, so whole stays unchanged from case to case. The input must hold at
  // least one byte.
  auto with_version = [](Bytes input, std::uint8_t version) {
    input[0] = version;
    return input;
  };
  const Bytes whole = concat({good, records(2, 2), {0x1A}});
  struct Case {
    const char* name;
    Bytes input;
    // The 7-byte input with version 0x03 is refused for its version and not its length, so the
    // version byte is judged first; a lone 0x02 passes that and fails on length.
    InputCheck check;
  } cases[] = {
      {"empty", {}, InputCheck::HEADER_INCOMPLETE},
      {"the version byte alone", {0x02}, InputCheck::HEADER_INCOMPLETE},
      {"7 bytes", Bytes(good.begin(), good.begin() + 7), InputCheck::HEADER_INCOMPLETE},
      {"520 bytes", Bytes(good.begin(), good.begin() + 520), InputCheck::HEADER_INCOMPLETE},
      {"exactly 521", good, InputCheck::DBASE2},
      {"no terminator", concat({Bytes(good.begin(), good.begin() + 24), repeat(600, 'A')}),
       InputCheck::HEADER_INCOMPLETE},
      {"0x0D only off the descriptor places", off_places, InputCheck::HEADER_INCOMPLETE},
      {"511 descriptors", testing::dbase2_header({.fields = fields(511, 1)}), InputCheck::HEADER_INCOMPLETE},
      // A dBase III file (an earlier output renamed back), a dBase III file
      // with memo fields, and no version at all.
      {"version 0x03", with_version(whole, 0x03), InputCheck::NOT_DBASE2},
      {"version 0x83", with_version(whole, 0x83), InputCheck::NOT_DBASE2},
      {"version 0x00", with_version(whole, 0x00), InputCheck::NOT_DBASE2},
      {"version 0x03, 7 bytes", Bytes{0x03, 0, 0, 0, 0, 0, 0}, InputCheck::NOT_DBASE2},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(convert(c.input).check, c.check) << c.name;
    const testing::Verdict verdict = c.check == InputCheck::DBASE2 ? testing::Verdict::CONVERTED
                                     : c.check == InputCheck::NOT_DBASE2
                                         ? testing::Verdict::NOT_DBASE2
                                         : testing::Verdict::HEADER_INCOMPLETE;
    // The expectation must refuse the same inputs for the same reason, or the tests that compare
    // with it would judge by another rule than the conversion.
    EXPECT_EQ(testing::expected_conversion(c.input).verdict, verdict) << c.name;
  }
}

// The report and the field table, column by column.
TEST(Conversion, ReportAndFieldTable) {
  Dbase2Layout layout{.month = 3,
                      .day = 7,
                      .year = 88,
                      .record_count = 12,
                      .fields = {{"lower", 'C', 0},
                                 {std::string("A\0B", 3), 'N', 9},
                                 {"ELEVENBYTES", 'L', 10},
                                 {"D", 'C', 99},
                                 {"E", 'C', 100},
                                 {"F", 'C', 255},
                                 {"G", 'C', 1}}};
  const Bytes input = concat({testing::dbase2_header(layout), records(12, 475), {0x1A}});
  const Outcome run = convert(input);
  const std::string B = "\x1b[1m", N = "\x1b[22m";
  // Each entry takes 24 columns: ten for the name, one for the type, five for the length and eight
  // spaces. The zero byte in the second name shows as a space, and the eleven-letter name is cut
  // to ten, so the L behind ELEVENBYTE is the type.
  const std::string row1 = "lower     C    0        A B       N    9        ELEVENBYTEL   10        ";
  const std::string row2 = "D         C   99        E         C  100        F         C  255        ";
  const std::string row3 = "G         C    1        ";
  const std::string heading = english_text(&console::Messages::MSG_FIELD_HEADING);
  std::string rule;
  // The rule character takes more than one byte, so it is appended as a string 72 times; a string
  // filled with a single char could not hold it.
  for (int i = 0; i < 72; ++i) rule += "─";
  const std::string bytes = english_text(&console::Messages::MSG_BYTES);
  const std::string expected =
      english_text(&console::Messages::MSG_LAST_UPDATE) + B + "7.3.1988\r\n" + N +
      english_text(&console::Messages::MSG_RECORD_COUNT) + B + "12\r\n" + N +
      english_text(&console::Messages::MSG_RECORD_LENGTH) + B + "475" + bytes + "\r\n" + N + "\r\n" +
      english_text(&console::Messages::MSG_FIELDS_TITLE) + "\r\n" + heading + heading + heading + "\r\n" +
      rule + "\r\n" + row1 + "\r\n" + row2 + "\r\n" + row3 + "\r\n\r\n" +
      english_text(&console::Messages::MSG_HEADER_SIZE) + B + "257" + bytes + "\r\n" + N +
      english_text(&console::Messages::MSG_FIELD_RENAMED) + B + "ELEVENBYTES -> ELEVENBYTE\r\n" + N +
      english_text(&console::Messages::MSG_DELETED) + B + "4\r\n" + N;  // every third record
  EXPECT_EQ(run.screen, expected);
  ASSERT_EQ(row1.size(), 72u);
}

TEST(Conversion, FieldTableRowEnds) {
  // Rows end after every third entry; a partial row gets its own line end.
  for (auto [count, ends] : {std::pair{0, 0}, {1, 1}, {3, 1}, {4, 2}, {32, 11}}) {
    Dbase2Layout layout{.fields = fields(static_cast<std::size_t>(count), 1)};
    Bytes input = testing::dbase2_header(layout);
    input.push_back(0x1A);
    const std::string screen = convert(input).screen;
    // Only the last rule character has a line end behind it, so the first match is the end of the
    // rule, and the table text starts after it.
    const auto rule_end = screen.find("─\r\n") + std::string("─\r\n").size();
    const auto size_line = screen.find(english_text(&console::Messages::MSG_HEADER_SIZE));
    const std::string table = screen.substr(rule_end, size_line - rule_end);
    int line_ends = 0;
    for (std::size_t p = 0; (p = table.find("\r\n", p)) != std::string::npos; p += 2) ++line_ends;
    EXPECT_EQ(line_ends, ends + 1) << count;  // and one blank line
    // 24 columns for each entry and 2 bytes for each line end: 4 entries give 96 + 2 * 3 = 102, so
    // a partial row is not padded out.
    EXPECT_EQ(table.size(), static_cast<std::size_t>(24 * count + 2 * (ends + 1))) << count;
  }
}

TEST(Conversion, YearBytesShowAsTheyCome) {
  // The report puts 19 before the bare number, without padding or wrapping, so 5 shows as 195 and
  // 255 as 19255. The output keeps the byte unchanged.
  for (auto [year, shown] : {std::pair{std::uint8_t{5}, "1.12.195"},
                             {std::uint8_t{0}, "1.12.190"},
                             {std::uint8_t{100}, "1.12.19100"},
                             {std::uint8_t{255}, "1.12.19255"}}) {
    Dbase2Layout layout{.month = 12, .day = 1, .year = year, .fields = {}};
    Bytes input = testing::dbase2_header(layout);
    input.push_back(0x1A);
    const Outcome run = convert(input);
    EXPECT_NE(run.screen.find(std::string("\x1b[1m") + shown + "\r\n"), std::string::npos) << shown;
    EXPECT_EQ(run.output[1], year);
    EXPECT_EQ(run.output[2], 12);
    EXPECT_EQ(run.output[3], 1);
  }
}

// A name dBase III does not take is written otherwise; the field table shows
// the stored name, and below the header size one notice a changed name says
// what became of it, in field order, before the flags' notice.
TEST(Conversion, RenamedFieldsNoticedBelowTheHeaderSize) {
  Bytes input = testing::dbase2_header(
      {.record_count = 1, .fields = {{"ref:code", 'C', 2}, {"TEXT", 'C', 2}, {"TEXT", 'C', 1}}});
  // The record has 1 + 2 + 2 + 1 = 6 bytes and begins with 0x1A. The end mark right behind it
  // shows that byte to be a damaged flag, which brings the one mended flag in the notices.
  input.insert(input.end(), {0x1A, 'a', 'b', 'c', 'd', 'e', 0x1A});
  const Outcome run = convert(input);
  ASSERT_EQ(run.check, InputCheck::DBASE2);
  EXPECT_EQ(run.output, testing::expected_dbase3(input));
  // The name takes 11 bytes, filled up with zeros, and the explicit length keeps those zeros in
  // the string. The colon has become an underscore.
  EXPECT_EQ(std::string(run.output.begin() + 32, run.output.begin() + 43), std::string("REF_CODE\0\0\0", 11));
  // 96 = 32 + 2 * 32 is the third descriptor. Its name repeats the second's, so it gets a number,
  // while the first TEXT is not renamed.
  EXPECT_EQ(std::string(run.output.begin() + 96, run.output.begin() + 107),
            std::string("TEXT_2\0\0\0\0\0", 11));
  EXPECT_NE(run.screen.find("ref:code  C    2"), std::string::npos) << run.screen;
  const std::string size_line = english_text(&console::Messages::MSG_HEADER_SIZE) + BRIGHT + "129" +
                                english_text(&console::Messages::MSG_BYTES) + "\r\n\x1b[22m";
  const std::string renamed = english_text(&console::Messages::MSG_FIELD_RENAMED);
  EXPECT_NE(run.screen.find(size_line + renamed + BRIGHT + "ref:code -> REF_CODE\r\n\x1b[22m" + renamed +
                            BRIGHT + "TEXT -> TEXT_2\r\n\x1b[22m" +
                            notice_line(&console::Messages::MSG_FLAGS_MENDED, 1) + "\r\n"),
            std::string::npos)
      << run.screen;
}

TEST(Conversion, NamesDbase3TakesShowNoNotice) {
  // Lower case alone, or an underscore with a digit, brings no notice.
  Bytes input = testing::dbase2_header({.fields = {{"name", 'C', 2}, {"NAME_2", 'C', 2}}});
  input.push_back(0x1A);
  const Outcome run = convert(input);
  ASSERT_EQ(run.check, InputCheck::DBASE2);
  EXPECT_EQ(run.output, testing::expected_dbase3(input));
  EXPECT_EQ(run.screen.find(english_text(&console::Messages::MSG_FIELD_RENAMED)), std::string::npos);
}

}  // namespace
}  // namespace upgrade::engine
