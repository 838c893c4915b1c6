// The records as CSV in place of the dBase III file: the values as each
// field type gives them, the live records only, under the output rules of a
// conversion.
#include <gtest/gtest.h>

#include <random>

#include "driver/program.h"
#include "tests/dbase2_builder.h"
#include "tests/expected_exports.h"
#include "tests/fakes.h"
#include "tests/message_texts.h"
#include "tests/program_run.h"

namespace upgrade::driver {
namespace {

using testing::MemoryFileSystem;
using Bytes = std::vector<std::uint8_t>;

struct ExportRun {
  testing::FakeTerminal terminal{true, 80};
  MemoryFileSystem fs;
  testing::CapturedOutput standard_output;
  int run(std::vector<std::string> names, std::optional<std::string> target = std::nullopt) {
    CommandLine line = testing::convert_command(std::move(names), std::move(target));
    line.csv = true;
    Program program(line, testing::program_host(terminal, fs, standard_output), console::ENGLISH_MESSAGES);
    return program.run();
  }
  std::string text(const std::string& name) const {
    const Bytes& bytes = fs.files.at(name);
    return {bytes.begin(), bytes.end()};
  }
};

Bytes table(const testing::Dbase2Layout& layout, const std::vector<std::string>& records) {
  Bytes input = testing::dbase2_header(layout);
  for (const std::string& r : records) input.insert(input.end(), r.begin(), r.end());
  input.push_back(0x1A);
  return input;
}

// Every rule of the values, spelled out: C without trailing blanks and 0x00
// (one inside as a blank), code page 437 as UTF-8, quotation where RFC 4180
// wants it; N without blanks, empty for a blank or a lone point; L as T or
// F, empty for '?' and a blank, another byte as it stands; the deleted
// record left out, a record with another flag byte kept.
TEST(CsvExport, ValuesAsEachTypeGivesThem) {
  ExportRun r;
  const testing::Dbase2Layout layout{.record_count = 6,
                                     .record_length = std::nullopt,
                                     .fields = {{"name", 'C', 8}, {"AMOUNT", 'N', 6, 2}, {"OK", 'L', 1}}};
  // The flag byte, then the fields' bytes: C 8, N 6, L 1.
  const auto record = [](char flag, const char* name, const char* amount, char ok) {
    return std::string(1, flag) + std::string(name, 8) + std::string(amount, 6) + ok;
  };
  r.fs.files["T.DB2"] =
      table(layout, {record(' ', "M\x81ller  ", "  1.50", 't'), record(' ', "a,b\0c\0\0\0", "    12", 'N'),
                     record(' ', "say \"hi\"", "     .", '?'), record(' ', "two\r\nln ", "      ", ' '),
                     record('*', "deleted ", "   -.5", 'T'), record('\x1A', "x       ", " 1 2 3", 'X')});
  ASSERT_EQ(r.run({"t.db2"}), 0);
  EXPECT_EQ(r.fs.files.count("T.DBF"), 0u);
  EXPECT_EQ(r.text("T.CSV"),
            "NAME,AMOUNT,OK\r\n"
            "M\xC3\xBCller,1.50,T\r\n"
            "\"a,b c\",12,F\r\n"
            "\"say \"\"hi\"\"\",,\r\n"
            "\"two\r\nln\",,\r\n"
            "x,1 2 3,X\r\n");
  EXPECT_EQ(r.text("T.CSV"), testing::expected_csv(r.fs.files.at("T.DB2")));
  EXPECT_NE(r.terminal.output.find("T.DB2" + testing::english_text(&console::Messages::MSG_JOIN) + "T.CSV"),
            std::string::npos);
}

// Tables of random bytes in random layouts, some larger than the copy
// buffer, some cut short inside a record: the CSV is what the rules give.
TEST(CsvExport, RandomTablesAsTheRulesGiveThem) {
  std::mt19937 random(20270103);
  for (int round = 0; round < 40; ++round) {
    SCOPED_TRACE(round);
    testing::Dbase2Layout layout{};
    const int fields = 1 + static_cast<int>(random() % 12);
    const char types[] = {'C', 'N', 'L', 'D'};
    std::size_t width = 1;
    for (int f = 0; f < fields; ++f) {
      const char type = types[random() % 4];
      const auto length = static_cast<std::uint8_t>(type == 'L' ? 1 : 1 + random() % 40);
      std::string name = "F";
      name += std::to_string(f);
      layout.fields.push_back(
          {name, type, length, static_cast<std::uint8_t>(type == 'N' ? random() % 3 : 0)});
      width += length;
    }
    const std::size_t count = round % 4 == 0 ? 300000 / width + random() % 100 : random() % 50;
    layout.record_count = static_cast<std::uint16_t>(std::min<std::size_t>(count, 65535));
    const char alphabet[] = " 0123456789.-+,\"\r\nabcTtFfYyNn?*\x81\x94\0";
    Bytes input = testing::dbase2_header(layout);
    for (std::size_t i = 0; i < layout.record_count * width; ++i) {
      input.push_back(static_cast<std::uint8_t>(i % width == 0 ? " * \x1A"[random() % 4]
                                                               : alphabet[random() % (sizeof alphabet - 1)]));
    }
    if (round % 5 == 1 && input.size() > 530) {
      input.resize(input.size() - random() % 7);  // cut short
    } else {
      input.push_back(0x1A);
    }
    ExportRun r;
    r.fs.files["R.DB2"] = input;
    ASSERT_EQ(r.run({"r.db2"}), 0);
    EXPECT_EQ(r.text("R.CSV"), testing::expected_csv(input));
  }
}

// NAME.CSV beside the input or in the target directory; an input named .DBF
// is no refusal, since the output is another file; an output this run has
// written is not written again; a failed write leaves no CSV.
TEST(CsvExport, OutputsAsConversionsHaveThem) {
  const Bytes input =
      table({.record_count = 1, .record_length = std::nullopt, .fields = {{"A", 'C', 2}}}, {" ab"});
  {
    ExportRun r;
    r.fs.files["OLD/X.DBF"] = input;
    r.fs.directories = {"OUT"};
    EXPECT_EQ(r.run({"old/x.dbf"}, "out"), 0);
    EXPECT_EQ(r.text("OUT/X.CSV"), "A\r\nab\r\n");
  }
  {
    ExportRun r;
    r.fs.files["X.DBF"] = input;
    EXPECT_EQ(r.run({"x.dbf"}), 0);
    EXPECT_EQ(r.text("X.CSV"), "A\r\nab\r\n");
  }
  {
    ExportRun r;
    r.fs.files["S.DB2"] = input;
    r.fs.files["S.OLD"] = input;
    EXPECT_EQ(r.run({"s.db2", "s.old"}), 1);
    EXPECT_NE(r.terminal.output.find(testing::english_text(&console::Messages::MSG_WRITTEN_TWICE)),
              std::string::npos);
  }
  {
    ExportRun r;
    r.fs.files["F.DB2"] = input;
    r.fs.fault = MemoryFileSystem::Fault{MemoryFileSystem::Fault::WRITE, 1, 28};
    EXPECT_EQ(r.run({"f.db2"}), 28);
    EXPECT_EQ(r.fs.files.count("F.CSV"), 0u);
    EXPECT_EQ(r.standard_output.text().substr(0, 17), "Runtime error 028");
  }
}

}  // namespace
}  // namespace upgrade::driver
