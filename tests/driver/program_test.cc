#include "driver/program.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "examples/sample_database.h"
#include "host/break_flag.h"
#include "tests/dbase2_builder.h"
#include "tests/expected_conversion.h"
#include "tests/fakes.h"
#include "tests/message_texts.h"
#include "tests/program_run.h"
#include "text/cp437.h"

namespace upgrade::driver {
namespace {

using testing::CapturedOutput;
using testing::Dbase2Layout;
using testing::english_text;
using testing::FakeTerminal;
using testing::MemoryFileSystem;
using Bytes = std::vector<std::uint8_t>;

const std::string BANNER = "\r\n" + english_text(&console::Messages::MSG_TITLE) + "\r\n" +
                           english_text(&console::Messages::MSG_NOTICE) + "\r\n";
const std::string PROMPT = english_text(&console::Messages::MSG_PROMPT);
const std::string NOT_FOUND = english_text(&console::Messages::MSG_NOT_FOUND) + "\r\n";
const std::string NOT_DBASE2 = english_text(&console::Messages::MSG_NOT_DBASE2) + "\r\n";
const std::string DBF_REFUSED = english_text(&console::Messages::MSG_DBF_REFUSED_1) +
                                english_text(&console::Messages::MSG_DBF_REFUSED_2) + "\r\n" +
                                english_text(&console::Messages::MSG_DBF_REFUSED_3) + "\r\n" +
                                english_text(&console::Messages::MSG_DBF_ELSEWHERE) + "\r\n";
// With a target directory the refusal ends there: -t is given.
const std::string DBF_REFUSED_IN_DIRECTORY = english_text(&console::Messages::MSG_DBF_REFUSED_1) +
                                             english_text(&console::Messages::MSG_DBF_REFUSED_2) + "\r\n" +
                                             english_text(&console::Messages::MSG_DBF_REFUSED_3) + "\r\n";
const std::string CANNOT_CREATE = english_text(&console::Messages::MSG_CANNOT_CREATE) + "\r\n";
const std::string HEADER_INCOMPLETE = english_text(&console::Messages::MSG_HEADER_INCOMPLETE) + "\r\n";
const std::string JOIN = english_text(&console::Messages::MSG_JOIN),
                  CONVERTED = english_text(&console::Messages::MSG_CONVERTED);
const std::string BRIGHT = "\x1b[1m", NORMAL = "\x1b[22m";
const std::string WRITTEN_TWICE = english_text(&console::Messages::MSG_WRITTEN_TWICE) + "\r\n";
const std::string NO_TARGET_DIRECTORY = english_text(&console::Messages::MSG_NO_TARGET_DIRECTORY) + "\r\n";

// The line below the refusal of a name from the command line.
std::string not_converted(const std::string& name) {
  return name + english_text(&console::Messages::MSG_NOT_CONVERTED) + "\r\n";
}

// The line after a run of several names.
std::string summary(int converted, int refused) {
  return english_text(&console::Messages::MSG_SUMMARY_CONVERTED) + std::to_string(converted) +
         english_text(&console::Messages::MSG_SUMMARY_REFUSED) + std::to_string(refused) + "\r\n";
}

Bytes sample() {
  Bytes input = testing::dbase2_header({.record_count = 1, .fields = {{"NAME", 'C', 3}}});
  input.insert(input.end(), {' ', 'a', 'b', 'c', 0x1A});  // one record: the flag byte and 3 bytes
  return input;
}

Bytes with_version(std::uint8_t version) {
  Bytes input = sample();
  input[0] = version;
  return input;
}

struct Harness {
  explicit Harness(int width = 80) : terminal(true, width) {}
  FakeTerminal terminal;
  MemoryFileSystem fs;
  CapturedOutput standard_output;
  int run(std::vector<std::string> arguments) {
    return testing::run_program(terminal, fs, standard_output, std::move(arguments));
  }
  // The screen after the banner.
  std::string dialogue() const {
    EXPECT_EQ(terminal.output.substr(0, BANNER.size()), BANNER);
    return terminal.output.substr(std::min(BANNER.size(), terminal.output.size()));
  }
};

TEST(Program, ConvertsAndNamesBothFiles) {
  Harness h;
  h.fs.files["PRICES.DB2"] = sample();
  EXPECT_EQ(h.run({"prices.db2"}), 0);
  const std::string screen = h.dialogue();
  const std::string closing = english_text(&console::Messages::MSG_BYTES) + "\r\n" + NORMAL + "PRICES.DB2" +
                              JOIN + "PRICES.DBF" + CONVERTED + "\r\n";
  EXPECT_EQ(screen.substr(screen.size() - closing.size()), closing);
  EXPECT_EQ(h.fs.files["PRICES.DBF"].size(), 65u + 4 + 1);
  EXPECT_EQ(h.standard_output.text(), "");
}

// The run speaks the language of the catalogue it is given (the German
// texts used here are plain ASCII).
TEST(Program, SpeaksTheLanguageOfItsCatalogue) {
  const console::Messages& german = console::GERMAN_MESSAGES;
  Harness h;
  h.fs.files["PRICES.DB2"] = sample();
  EXPECT_EQ(testing::run_program(h.terminal, h.fs, h.standard_output, {"prices.db2", "missing.db2"},
                                 std::nullopt, german),
            1);
  const std::string& screen = h.terminal.output;
  EXPECT_TRUE(screen.starts_with("\r\n" + std::string(german.MSG_TITLE) + "\r\n")) << screen;
  EXPECT_NE(screen.find("PRICES.DB2" + std::string(german.MSG_JOIN) + "PRICES.DBF" +
                        std::string(german.MSG_CONVERTED)),
            std::string::npos)
      << screen;
  EXPECT_NE(screen.find(std::string(german.MSG_NOT_FOUND) + "\r\n"), std::string::npos) << screen;
  EXPECT_TRUE(screen.ends_with(std::string(german.MSG_SUMMARY_CONVERTED) + "1" +
                               std::string(german.MSG_SUMMARY_REFUSED) + "1\r\n"))
      << screen;
  EXPECT_EQ(screen.find(english_text(&console::Messages::MSG_TITLE)), std::string::npos) << screen;
}

// The output's name is looked up once: the check that it is not the input
// and its creation take the name that lookup found.
TEST(Program, OutputNameIsLookedUpOnce) {
  Harness h;
  h.fs.files["PRICES.DB2"] = sample();
  EXPECT_EQ(h.run({"prices.db2"}), 0);
  EXPECT_EQ(std::count(h.fs.looked_up.begin(), h.fs.looked_up.end(), "PRICES.DBF"), 1);
  EXPECT_EQ(h.fs.created, std::vector<std::string>{"PRICES.DBF"});
  EXPECT_EQ(h.fs.files.count("PRICES.DBF"), 1u);
}

TEST(Program, Refusals) {
  struct Case {
    const char* name;
    std::string argument;
    std::function<void(MemoryFileSystem&)> setup;
    std::string shown;
  } cases[] = {
      {"not found", "missing.db2", [](MemoryFileSystem&) {}, NOT_FOUND},
      {"DBF extension", "prices.dbf", [](MemoryFileSystem& fs) { fs.files["PRICES.DBF"] = sample(); },
       DBF_REFUSED},
      {"output is the input under another name", "LINK.DB2",
       [](MemoryFileSystem& fs) {
         fs.files["REAL.DB2"] = sample();
         fs.aliases["LINK.DB2"] = "REAL.DB2";
         fs.aliases["LINK.DBF"] = "REAL.DB2";
       },
       DBF_REFUSED},
      {"cannot create", "A.DB2",
       [](MemoryFileSystem& fs) {
         fs.files["A.DB2"] = sample();
         fs.files["A.DBF"] = {1, 2, 3};
         fs.read_only["A.DBF"] = true;
       },
       CANNOT_CREATE},
      {"incomplete header", "A.DB2",
       [](MemoryFileSystem& fs) {
         fs.files["A.DB2"] = Bytes(520, 0x0D);
         fs.files["A.DB2"][0] = 0x02;
         fs.files["A.DBF"] = {1, 2, 3};
       },
       HEADER_INCOMPLETE},
      {"empty argument, although the standard input holds a file", "",
       [](MemoryFileSystem& fs) { fs.standard_input = sample(); }, NOT_FOUND},
      {"empty input", "A.DB2", [](MemoryFileSystem& fs) { fs.files["A.DB2"] = {}; }, HEADER_INCOMPLETE},
      // A dBase III file, for instance an earlier output renamed back.
      {"version byte 0x03", "A.DB2",
       [](MemoryFileSystem& fs) {
         fs.files["A.DB2"] = with_version(0x03);
         fs.files["A.DBF"] = {1, 2, 3};
       },
       NOT_DBASE2},
      {"version byte 0x83", "A.DB2", [](MemoryFileSystem& fs) { fs.files["A.DB2"] = with_version(0x83); },
       NOT_DBASE2},
      {"version byte 0x00", "A.DB2", [](MemoryFileSystem& fs) { fs.files["A.DB2"] = with_version(0x00); },
       NOT_DBASE2},
      {"version byte 0x03, shorter than a header", "A.DB2",
       [](MemoryFileSystem& fs) {
         fs.files["A.DB2"] = {0x03, 1, 0};
       },
       NOT_DBASE2},
  };
  for (const auto& c : cases) {
    Harness h;
    c.setup(h.fs);
    const auto before = h.fs.files;
    EXPECT_EQ(h.run({c.argument}), 1) << c.name;
    EXPECT_EQ(h.dialogue(), c.shown + not_converted(c.argument)) << c.name;
    EXPECT_EQ(h.fs.files, before) << c.name << ": files changed";
    EXPECT_TRUE(h.fs.created.empty()) << c.name;
  }
}

TEST(Program, CommandLineNameIsTheHostsBytesTakenWhole) {
  // Each name is stored in the file system as the host spells it; the screen
  // shows its folders as given and its last component as found, valid UTF-8
  // as itself and other bytes as glyphs.
  struct Case {
    const char* name;
    std::string argument, on_disk, output, shown;
  } cases[] = {
      {"a space", "old files/ledger.db2", "OLD FILES/LEDGER.DB2", "OLD FILES/LEDGER.DBF",
       "old files/LEDGER.DB2" + JOIN + "old files/LEDGER.DBF"},
      {"quotation marks", "\"q\".db2", "\"Q\".DB2", "\"Q\".DBF", "\"Q\".DB2" + JOIN + "\"Q\".DBF"},
      {"UTF-8", "m\xC3\xBCller.db2", "M\xC3\xBCLLER.DB2", "M\xC3\xBCLLER.DBF",
       "MüLLER.DB2" + JOIN + "MüLLER.DBF"},
      {"Latin-1", "M\xDCLLER.DB2", "M\xDCLLER.DB2", "M\xDCLLER.DBF", "M▄LLER.DB2" + JOIN + "M▄LLER.DBF"},
      {"euro sign", "\xE2\x82\xAC.db2", "\xE2\x82\xAC.DB2", "\xE2\x82\xAC.DBF", "€.DB2" + JOIN + "€.DBF"},
      {"escape and delete", "\x1B[31m\x7F.db2", "\x1B[31M\x7F.DB2", "\x1B[31M\x7F.DBF",
       "←[31M⌂.DB2" + JOIN + "←[31M⌂.DBF"},
      {"longer than 255", std::string(300, 'a'), std::string(300, 'A'), std::string(300, 'A') + ".DBF",
       std::string(300, 'A') + JOIN + std::string(300, 'A') + ".DBF"},
      {"written spelling before the upper-cased one", "acg.DB2", "acg.DB2", "ACG.DBF",
       "acg.DB2" + JOIN + "ACG.DBF"},
  };
  for (const auto& c : cases) {
    Harness h(5000);  // no wrap in the long name
    h.fs.files[c.on_disk] = sample();
    if (std::string(c.name).find("written") != std::string::npos) h.fs.files["ACG.DB2"] = Bytes{1, 2, 3};
    EXPECT_EQ(h.run({c.argument}), 0) << c.name;
    EXPECT_EQ(h.fs.created, std::vector<std::string>{c.output}) << c.name;
    EXPECT_EQ(h.fs.files[c.output].size(), 70u) << c.name;
    EXPECT_NE(h.dialogue().find(NORMAL + c.shown + CONVERTED), std::string::npos) << c.name << "\n"
                                                                                  << h.dialogue();
  }
}

TEST(Program, PromptAsksAgainUntilAFileOpens) {
  Harness h;
  h.fs.files["FOUND.DB2"] = sample();
  h.terminal.type("one\rtwo\rthree\rfound.db2\r");
  EXPECT_EQ(h.run({}), 0);
  const std::string attempt = PROMPT + BRIGHT;
  const std::string screen = h.dialogue();
  const std::string attempts = attempt + "one\r\n" + NORMAL + NOT_FOUND + attempt + "two\r\n" + NORMAL +
                               NOT_FOUND + attempt + "three\r\n" + NORMAL + NOT_FOUND + attempt +
                               "found.db2\r\n";
  EXPECT_EQ(screen.substr(0, attempts.size()), attempts);
  EXPECT_NE(screen.find("FOUND.DB2" + JOIN + "FOUND.DBF" + CONVERTED), std::string::npos);
}

TEST(Program, TypedDbfNameIsRefusedWithoutNewPrompt) {
  Harness h;
  h.fs.files["X.DBF"] = sample();
  h.terminal.type("x.dbf\rx.db2\r");
  EXPECT_EQ(h.run({}), 1);
  EXPECT_EQ(h.dialogue().find(PROMPT, 1), std::string::npos);
}

TEST(Program, EmptyNameReadsTheStandardInputIntoDbf) {
  Harness h;
  h.fs.standard_input = sample();
  h.terminal.type("\r");
  EXPECT_EQ(h.run({}), 0);
  EXPECT_EQ(h.fs.files["DBF"].size(), 70u);
  EXPECT_NE(h.dialogue().find(JOIN + "DBF" + CONVERTED), std::string::npos);
}

// A stream that ends before the records its header counts: the output's
// header counts the whole records that came, a partial last one left out,
// and the notice says so last. A device that took the first block cannot be
// written again: the notice and status 1.
TEST(Program, AStreamThatEndsEarlyGetsItsCountPutRight) {
  const std::string FILE_ENDS = english_text(&console::Messages::MSG_FILE_ENDS);
  struct Case {
    const char* name;
    std::size_t records;  // whole records in the stream
    std::size_t partial;  // bytes of one more
    bool device;
    unsigned header_count;  // what the output's header holds
    int status;
  } cases[] = {
      {"within the first block", 3, 2, false, 3, 0},
      {"a partial record across the first block's end", 163, 50, false, 163, 0},
      {"beyond the copy buffer", 3000, 50, false, 3000, 0},
      {"no partial record", 3000, 0, false, 3000, 0},
      {"a device, within the first block", 3, 2, true, 3, 0},
      {"a device, beyond the first block", 3000, 50, true, 10000, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Bytes input =
        testing::dbase2_header({.record_count = 10000, .record_length = 100, .fields = {{"A", 'C', 99}}});
    for (std::size_t r = 0; r < c.records; ++r) {
      input.push_back(' ');
      for (int i = 0; i < 99; ++i) input.push_back(static_cast<std::uint8_t>('a' + (r + i) % 26));
    }
    input.insert(input.end(), c.partial, ' ');
    Harness h;
    if (c.device) h.fs.devices = {"DBF"};
    h.fs.standard_input = input;
    h.terminal.type("\r");
    EXPECT_EQ(h.run({}), c.status);
    const Bytes& output = h.fs.files["DBF"];
    ASSERT_GE(output.size(), 32u);
    EXPECT_EQ(output[4] | output[5] << 8, static_cast<int>(c.header_count));
    if (!c.device || c.status == 0) {
      EXPECT_EQ(output, testing::expected_dbase3(input, testing::Reading::STREAM));
    }
    EXPECT_EQ(output.size(), 65 + c.records * 100 + 1);
    EXPECT_EQ(output.back(), 0x1A);
    const std::string notice = FILE_ENDS + BRIGHT + std::to_string(c.records) + "\r\n";
    const std::string closing = JOIN + "DBF" + CONVERTED;
    const std::size_t at = h.dialogue().find(notice);
    // Below the field table, just above the closing line.
    ASSERT_NE(at, std::string::npos);
    EXPECT_GT(at, h.dialogue().find(english_text(&console::Messages::MSG_HEADER_SIZE)));
    EXPECT_EQ(h.dialogue().find(closing, at), at + notice.size() + NORMAL.size());
  }
}

// A file that shrinks while it is copied (another program writing it) is
// judged as a stream that ends early: the whole records that are read, and
// a header that counts them.
TEST(Program, AFileThatShrinksDuringTheCopyGetsItsCountPutRight) {
  class ShrinkingFiles : public MemoryFileSystem {
   public:
    host::IoResult read(host::FileHandle file, std::uint8_t* buffer, std::size_t count) override {
      // After the first block, read when the records are planned.
      if (file != 0 && ++input_reads == 2) files.at("BIG.DB2").resize(521 + 1000 * 100 + 50);
      return MemoryFileSystem::read(file, buffer, count);
    }
    int input_reads = 0;
  };
  Bytes input =
      testing::dbase2_header({.record_count = 5000, .record_length = 100, .fields = {{"A", 'C', 99}}});
  for (std::size_t r = 0; r < 5000; ++r) {
    input.push_back(r % 7 == 0 ? '*' : ' ');
    input.insert(input.end(), 99, static_cast<std::uint8_t>('a' + r % 26));
  }
  input.push_back(0x1A);
  FakeTerminal terminal;
  ShrinkingFiles fs;
  CapturedOutput standard_output;
  fs.files["BIG.DB2"] = input;
  fs.files["BIG.DBF"] = testing::bytes("an older output");
  EXPECT_EQ(testing::run_program(terminal, fs, standard_output, {"big.db2"}), 0);
  input.resize(521 + 1000 * 100 + 50);
  const Bytes& output = fs.files.at("BIG.DBF");
  EXPECT_EQ(output, testing::expected_dbase3(input, testing::Reading::STREAM));
  EXPECT_EQ(output[4] | output[5] << 8, 1000);
  EXPECT_NE(terminal.output.find(english_text(&console::Messages::MSG_FILE_ENDS) + BRIGHT + "1000\r\n"),
            std::string::npos);
}

TEST(Program, RunTimeErrorIsReportedOnStandardOutput) {
  Harness h;
  h.fs.files["A.DB2"] = sample();
  h.fs.fault = MemoryFileSystem::Fault{MemoryFileSystem::Fault::WRITE, 1, 5};
  EXPECT_EQ(h.run({"A.DB2"}), 5);
  EXPECT_EQ(h.standard_output.text(), "Runtime error 005 at 0002:0030.\r\n");
  EXPECT_EQ(h.dialogue().find(CONVERTED), std::string::npos);
  EXPECT_EQ(h.fs.files.count("A.DBF"), 0u) << "no output is left behind";
  EXPECT_EQ(h.fs.files.size(), 1u);
}

// A file system on which the input is waited for (a FIFO with no writer, a
// terminal) and a break ends that wait: the open gives up, or the read
// returns EINTR.
class WaitingFileSystem : public MemoryFileSystem {
 public:
  bool break_in_open = false;
  int break_in_read = 0;  // the nth read, counted from 1

  std::optional<host::FileHandle> open_input(const host::FileName& name) override {
    if (!break_in_open) return MemoryFileSystem::open_input(name);
    host::raise_break();
    return std::nullopt;
  }
  host::IoResult read(host::FileHandle file, std::uint8_t* buffer, std::size_t count) override {
    if (++reads_seen != break_in_read) return MemoryFileSystem::read(file, buffer, count);
    host::raise_break();
    return {0, EINTR};
  }

 private:
  int reads_seen = 0;
};

TEST(Program, BreakWhileWaitingForTheInputEndsTheRunAtOnce) {
  // Records over more than one block, so that the copy reads again.
  Bytes big = testing::dbase2_header({.record_count = 400, .fields = {{"NAME", 'C', 99}}});
  big.resize(big.size() + 400 * 100, ' ');
  struct Case {
    const char* name;
    std::string command_line;
    std::string typed;
    bool break_in_open;
    int break_in_read;
  } cases[] = {
      {"opening the named file", "A.DB2", "", true, 0},   {"opening the typed name", "", "a.db2\r", true, 0},
      {"reading the header", "A.DB2", "", false, 1},      {"reading the standard input", "", "\r", false, 1},
      {"reading during the copy", "A.DB2", "", false, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FakeTerminal terminal;
    terminal.type(c.typed);
    WaitingFileSystem fs;
    fs.break_in_open = c.break_in_open;
    fs.break_in_read = c.break_in_read;
    fs.files["A.DB2"] = big;
    fs.standard_input = big;
    fs.files["A.DBF"] = {'o', 'l', 'd'};
    fs.files["DBF"] = {'o', 'l', 'd'};
    const auto before = fs.files;
    CapturedOutput out;
    std::vector<std::string> arguments;
    if (!c.command_line.empty()) arguments.push_back(c.command_line);
    EXPECT_EQ(testing::run_program(terminal, fs, out, arguments), 255);
    const std::string& screen = terminal.output;
    EXPECT_EQ(screen.substr(screen.size() - 4), "^C\r\n") << screen;
    EXPECT_EQ(screen.find(english_text(&console::Messages::MSG_NOT_FOUND)), std::string::npos) << screen;
    EXPECT_EQ(out.text(), "") << "a break is no run-time error";
    EXPECT_EQ(fs.files, before) << "files changed or left behind";
    EXPECT_FALSE(host::break_pending());
  }
}

TEST(Program, BreakDuringTheCopyTakesEffectAtTheClosingLine) {
  FakeTerminal terminal;
  // Raise the break from inside the output's close, as a key pressed then.
  class Breaking : public MemoryFileSystem {
   public:
    int close(host::FileHandle file) override {
      host::raise_break();
      return MemoryFileSystem::close(file);
    }
  } breaking;
  breaking.files["A.DB2"] = sample();
  CapturedOutput out;
  EXPECT_EQ(testing::run_program(terminal, breaking, out, {"A.DB2"}), 255);
  EXPECT_EQ(breaking.files["A.DBF"].size(), 70u);
  const std::string& screen = terminal.output;
  EXPECT_TRUE(screen.ends_with(NORMAL + "A.DB2^C\r\n")) << screen;
}

// The screen is updated in few writes, each at the moment the user must see
// it: the prompt before a key is waited for, the banner before a file is
// opened (which may wait), the report before the copy, the closing line, a
// refusal or "^C" before the run ends, the dialogue before the run-time error
// report. Each run is logged as the terminal's writes in order, among the key
// waits, file operations and standard output writes around them.
TEST(Program, WritesTheScreenOncePerUpdateInTheRightOrder) {
  using Log = std::vector<std::string>;
  class LoggingTerminal : public FakeTerminal {
   public:
    explicit LoggingTerminal(Log& log) : log_(log) {}
    void write(std::string_view bytes) override {
      FakeTerminal::write(bytes);
      log_.emplace_back(bytes);
    }

   private:
    Log& log_;
  };
  class LoggingFiles : public MemoryFileSystem {
   public:
    explicit LoggingFiles(Log& log) : log_(log) {}
    std::optional<host::FileHandle> open_input(const host::FileName& name) override {
      log_.push_back("[open " + name.bytes + "]");
      return MemoryFileSystem::open_input(name);
    }
    host::IoResult write(host::FileHandle file, const std::uint8_t* buffer, std::size_t count) override {
      log_.push_back("[copy]");  // the sample's output is written in one block, at the copy's end
      return MemoryFileSystem::write(file, buffer, count);
    }
    int close(host::FileHandle file) override {
      if (break_at_close) host::raise_break();
      return MemoryFileSystem::close(file);
    }
    bool break_at_close = false;

   private:
    Log& log_;
  };
  class LoggingOutput : public host::StandardOutput {
   public:
    explicit LoggingOutput(Log& log) : log_(log) {}
    void write(std::string_view text) override { log_.push_back("[stdout " + std::string(text) + "]"); }

   private:
    Log& log_;
  };

  const std::string report_end = english_text(&console::Messages::MSG_HEADER_SIZE) + BRIGHT + "385" +
                                 english_text(&console::Messages::MSG_BYTES) + "\r\n" + NORMAL;
  // The sample marks two of its records deleted: told once they are copied.
  const std::string DELETED = english_text(&console::Messages::MSG_DELETED) + BRIGHT + "2\r\n" + NORMAL;
  // An entry that starts with "..." is a write that ends with the rest.
  struct Case {
    const char* name;
    std::string command_line;
    std::string typed;
    int break_at_read = 0;  // a break when the key queue is taken the nth time
    bool break_at_close = false;
    bool write_fails = false;
    Log expected;
  } cases[] = {
      {.name = "name on the command line",
       .command_line = "customers.db2",
       .expected = {BANNER, "[open customers.db2]", "..." + report_end, "[copy]",
                    DELETED + "CUSTOMERS.DB2" + JOIN + "CUSTOMERS.DBF" + CONVERTED + "\r\n"}},
      {.name = "name typed at the prompt",
       .typed = "x\r",
       .expected = {BANNER + PROMPT + BRIGHT, "[key]", "x", "[key]", "\r\n" + NORMAL, "[open x]",
                    "..." + report_end, "[copy]", DELETED + "X" + JOIN + "X.DBF" + CONVERTED + "\r\n"}},
      {.name = "refusal",
       .command_line = "missing.db2",
       .expected = {BANNER, "[open missing.db2]", NOT_FOUND + not_converted("missing.db2")}},
      {.name = "break at the prompt",
       .typed = "ab",
       .break_at_read = 3,
       .expected = {BANNER + PROMPT + BRIGHT, "[key]", "a", "[key]", "b", "[key]", "^C\r\n", NORMAL}},
      {.name = "break during the copy",
       .command_line = "customers.db2",
       .break_at_close = true,
       .expected = {BANNER, "[open customers.db2]", "..." + report_end, "[copy]",
                    DELETED + "CUSTOMERS.DB2^C\r\n"}},
      {.name = "run-time error",
       .command_line = "customers.db2",
       .write_fails = true,
       .expected = {BANNER, "[open customers.db2]", "..." + report_end, "[copy]",
                    "[stdout Runtime error 028 at 0002:0030.\r\n]"}},
  };
  for (const auto& c : cases) {
    Log log;
    LoggingTerminal terminal(log);
    LoggingFiles fs(log);
    LoggingOutput standard_output(log);
    fs.files["CUSTOMERS.DB2"] = examples::sample_database();
    fs.files["X"] = examples::sample_database();
    fs.break_at_close = c.break_at_close;
    if (c.write_fails) fs.fault = MemoryFileSystem::Fault{MemoryFileSystem::Fault::WRITE, 1, 28};
    terminal.type(c.typed);
    int reads = 0;
    terminal.on_read = [&] {
      log.push_back("[key]");
      if (++reads == c.break_at_read) host::raise_break();
    };
    {
      std::vector<std::string> arguments;
      if (!c.command_line.empty()) arguments.push_back(c.command_line);
      testing::run_program(terminal, fs, standard_output, arguments);
    }
    EXPECT_EQ(log.size(), c.expected.size()) << c.name << "\n" << ::testing::PrintToString(log);
    if (log.size() != c.expected.size()) continue;
    for (std::size_t i = 0; i < log.size(); ++i) {
      const std::string& want = c.expected[i];
      if (want.starts_with("...")) {
        EXPECT_TRUE(log[i].ends_with(want.substr(3))) << c.name << ": entry " << i << " is " << log[i];
        EXPECT_TRUE(log[i].starts_with(testing::english_text_trimmed(&console::Messages::MSG_LAST_UPDATE)))
            << c.name << ": entry " << i << " is " << log[i];
      } else {
        EXPECT_EQ(log[i], want) << c.name << ": entry " << i;
      }
    }
    EXPECT_EQ(terminal.width_queries, c.command_line.empty() ? 2 : 1) << c.name;
  }
}

// A database of one record whose text field holds `text`.
Bytes database_holding(const std::string& text) {
  Bytes input = testing::dbase2_header({.record_count = 1, .fields = {{"NAME", 'C', 3}}});
  input.push_back(' ');
  input.insert(input.end(), text.begin(), text.end());
  input.push_back(0x1A);
  return input;
}

// The files every batch below starts from; RO.DBF may not be written.
std::map<std::string, Bytes> batch_folder() {
  Bytes incomplete(520, 0x0D);
  incomplete[0] = 0x02;
  return {
      {"A.DB2", database_holding("aaa")},
      {"B.DB2", database_holding("bbb")},
      {"C.DB2", database_holding("ccc")},
      {"X.DBF", database_holding("xxx")},
      {"SHORT.DB2", incomplete},
      {"SALES.DB2", database_holding("new")},
      {"SALES.OLD", database_holding("old")},
      {"RO.DB2", database_holding("ro ")},
      {"RO.DBF", {1, 2, 3}},
  };
}

// Several names on the command line: one banner, then each file as a run of
// it alone would show and convert it, in the order given and on the files as
// the runs before left them, with an empty line between two files. A refusal
// makes the status 1 and leaves the other files to convert.
TEST(Program, ManyNamesAreConvertedInTurnAsSeparateRunsWould) {
  struct Case {
    const char* name;
    std::vector<std::string> arguments;
    int status;
    std::map<std::string, std::string> outputs;  // each new or changed file: the input it converts
  } cases[] = {
      {"all good",
       {"a.db2", "b.db2", "c.db2"},
       0,
       {{"A.DBF", "A.DB2"}, {"B.DBF", "B.DB2"}, {"C.DBF", "C.DB2"}}},
      {"one not found in the middle",
       {"a.db2", "missing.db2", "c.db2"},
       1,
       {{"A.DBF", "A.DB2"}, {"C.DBF", "C.DB2"}}},
      {"a DBF name among them", {"a.db2", "x.dbf", "c.db2"}, 1, {{"A.DBF", "A.DB2"}, {"C.DBF", "C.DB2"}}},
      {"an incomplete header first", {"short.db2", "c.db2"}, 1, {{"C.DBF", "C.DB2"}}},
      {"an output that cannot be created", {"ro.db2", "a.db2"}, 1, {{"A.DBF", "A.DB2"}}},
      {"an empty name", {"", "a.db2"}, 1, {{"A.DBF", "A.DB2"}}},
      // The output of the first is there when the second is looked up.
      {"an earlier name's output named later", {"a.db2", "a.dbf"}, 1, {{"A.DBF", "A.DB2"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Harness batch;
    batch.fs.files = batch_folder();
    batch.fs.read_only["RO.DBF"] = true;
    EXPECT_EQ(batch.run(c.arguments), c.status);

    // The same names, one run each.
    MemoryFileSystem separate;
    separate.files = batch_folder();
    separate.read_only["RO.DBF"] = true;
    std::string dialogues;
    int worst = 0;
    int counts[2] = {0, 0};  // converted, refused
    for (const std::string& argument : c.arguments) {
      FakeTerminal terminal;
      CapturedOutput out;
      const int status = testing::run_program(terminal, separate, out, {argument});
      worst = std::max(worst, status);
      ++counts[status == 0 ? 0 : 1];
      ASSERT_EQ(terminal.output.substr(0, BANNER.size()), BANNER);
      if (!dialogues.empty()) dialogues += "\r\n";
      dialogues += terminal.output.substr(BANNER.size());
    }
    // Below the last file, the line that counts them.
    EXPECT_EQ(batch.dialogue(), dialogues + "\r\n" + summary(counts[0], counts[1]));
    EXPECT_EQ(worst, c.status);
    EXPECT_EQ(batch.fs.files, separate.files);

    std::map<std::string, Bytes> expected = batch_folder();
    for (const auto& [output, input] : c.outputs)
      expected[output] = testing::expected_dbase3(expected.at(input));
    EXPECT_EQ(batch.fs.files, expected);
    EXPECT_EQ(batch.fs.open_handles(), 0u) << "a refused input was left open";
    EXPECT_EQ(batch.standard_output.text(), "");
  }
}

// A later name whose output this run has written already is refused, with
// or without a target directory, and the first conversion stays.
TEST(Program, OneRunNeverReplacesAnOutputItHasWritten) {
  struct Case {
    const char* name;
    std::vector<std::string> arguments;
    std::optional<std::string> target;
    std::map<std::string, std::string> outputs;  // each new file: the input it converts
  } cases[] = {
      {"two names giving the same output", {"sales.db2", "sales.old"}, {}, {{"SALES.DBF", "SALES.DB2"}}},
      {"the same file named twice", {"a.db2", "A.DB2"}, {}, {{"A.DBF", "A.DB2"}}},
      {"one name in two folders, into one directory",
       {"old/X.DBF", "new/x.dbf"},
       "out",
       {{"OUT/X.DBF", "OLD/X.DBF"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Harness h;
    h.fs.files = batch_folder();
    h.fs.files["LINK.DB2"] = database_holding("lnk");
    h.fs.aliases["LINK.DBF"] = "A.DBF";
    h.fs.files["OLD/X.DBF"] = database_holding("old");
    h.fs.files["NEW/X.DBF"] = database_holding("new");
    h.fs.directories = {"OUT"};
    std::map<std::string, Bytes> expected = h.fs.files;
    EXPECT_EQ(testing::run_program(h.terminal, h.fs, h.standard_output, c.arguments, c.target), 1);
    for (const auto& [output, input] : c.outputs)
      expected[output] = testing::expected_dbase3(expected.at(input));
    EXPECT_EQ(h.fs.files, expected);
    EXPECT_EQ(h.fs.created.size(), 1u) << "the second was started";
    EXPECT_TRUE(h.dialogue().ends_with(CONVERTED + "\r\n\r\n" + WRITTEN_TWICE +
                                       not_converted(c.arguments[1]) + "\r\n" + summary(1, 1)))
        << h.dialogue();
  }
}

#ifdef _WIN32
constexpr char SEPARATOR = '\\';  // between the target directory and the name shown
#else
constexpr char SEPARATOR = '/';
#endif

// With a target directory every output goes there, named from its input's
// last component; a DBF name is no refusal then, an output that leads to the
// input still is.
// A dBase II table under the output's name is an original of another disk
// (CP/M tables are named .DBF): never replaced, with or without a target
// directory; the run goes on with the next name.
TEST(Program, ADbase2TableUnderTheOutputsNameIsKept) {
  const std::string KEPT = english_text(&console::Messages::MSG_ORIGINAL_KEPT) + "\r\n";
  Bytes short_header(300, 0x0D);
  short_header[0] = 0x02;
  struct Case {
    const char* name;
    std::vector<std::string> arguments;
    std::optional<std::string> target;
    std::map<std::string, std::string> outputs;  // each output written: the input it converts
    int converted, refused;
  } cases[] = {
      {"two disks into the second one's folder", {"disk1/EMP.DBF", "disk2/EMP.DBF"}, "disk2", {}, 0, 2},
      {"into a folder of originals", {"disk1/EMP.DBF", "a.db2"}, "disk2", {{"DISK2/A.DBF", "A.DB2"}}, 1, 1},
      {"beside the input, no target", {"emp.db2", "a.db2"}, {}, {{"A.DBF", "A.DB2"}}, 1, 1},
      {"an old output that only begins like a dBase II file is replaced",
       {"short.db2"},
       {},
       {{"SHORT.DBF", "SHORT.DB2"}},
       1,
       0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Harness h;
    h.fs.directories = {"DISK1", "DISK2"};
    h.fs.files["DISK1/EMP.DBF"] = database_holding("one");
    h.fs.files["DISK2/EMP.DBF"] = database_holding("two");
    h.fs.files["EMP.DB2"] = database_holding("new");
    h.fs.files["EMP.DBF"] = database_holding("old");
    h.fs.files["A.DB2"] = database_holding("aaa");
    h.fs.files["SHORT.DB2"] = database_holding("sho");
    h.fs.files["SHORT.DBF"] = short_header;
    std::map<std::string, Bytes> expected = h.fs.files;
    for (const auto& [output, input] : c.outputs)
      expected[output] = testing::expected_dbase3(expected.at(input));
    EXPECT_EQ(testing::run_program(h.terminal, h.fs, h.standard_output, c.arguments, c.target),
              c.refused > 0 ? 1 : 0);
    EXPECT_EQ(h.fs.files, expected);
    EXPECT_EQ(h.fs.created.size(), c.outputs.size());
    EXPECT_EQ(h.dialogue().find(KEPT) != std::string::npos, c.refused > 0);
    EXPECT_EQ(h.dialogue().ends_with(summary(c.converted, c.refused)), c.arguments.size() > 1);
  }
}

// What a name holds itself decides: a link to an output of this run is
// replaced by the next output under the link's name, as a run of that name
// alone replaces it.
TEST(Program, ALinkToAnEarlierOutputIsReplacedAsInARunOfItsOwn) {
  Harness h;
  h.fs.files = batch_folder();
  h.fs.files["LINK.DB2"] = database_holding("lnk");
  h.fs.aliases["LINK.DBF"] = "A.DBF";
  std::map<std::string, Bytes> expected = h.fs.files;
  EXPECT_EQ(h.run({"a.db2", "link.db2"}), 0);
  expected["A.DBF"] = testing::expected_dbase3(expected.at("A.DB2"));
  expected["LINK.DBF"] = testing::expected_dbase3(expected.at("LINK.DB2"));
  EXPECT_EQ(h.fs.files, expected);
  EXPECT_EQ(h.fs.aliases.count("LINK.DBF"), 0u);
  EXPECT_TRUE(h.dialogue().ends_with(summary(2, 0)));
}

TEST(Program, TargetDirectoryTakesEveryOutput) {
  struct Case {
    const char* name;
    std::vector<std::string> arguments;
    std::string target;
    std::string typed;
    int status;
    std::map<std::string, std::string> outputs;  // each new file: the input it converts
    std::string shown;                           // a part of the screen
  } cases[] = {
      {"DBF names",
       {"x.dbf", "Y.DBF"},
       "out",
       "",
       0,
       {{"OUT/X.DBF", "X.DBF"}, {"OUT/Y.DBF", "Y.DBF"}},
       "X.DBF" + JOIN + "out" + SEPARATOR + "X.DBF" + CONVERTED},
      {"an input in a folder",
       {"old/x.dbf"},
       "out",
       "",
       0,
       {{"OUT/X.DBF", "OLD/X.DBF"}},
       "old/X.DBF" + JOIN + "out" + SEPARATOR + "X.DBF" + CONVERTED},
      {"a directory ending in a separator",
       {"a.db2"},
       "OUT/",
       "",
       0,
       {{"OUT/A.DBF", "A.DB2"}},
       "A.DB2" + JOIN + "OUT/A.DBF" + CONVERTED},
      {"a name typed at the prompt",
       {},
       "out",
       "x.dbf\r",
       0,
       {{"OUT/X.DBF", "X.DBF"}},
       "X.DBF" + JOIN + "out" + SEPARATOR + "X.DBF" + CONVERTED},
      {"an output name in the directory that leads to the input",
       {"link.dbf"},
       "out",
       "",
       1,
       {},
       DBF_REFUSED_IN_DIRECTORY + not_converted("link.dbf")},
      {"a missing directory", {"x.dbf"}, "missing", "", 1, {}, NO_TARGET_DIRECTORY},
      {"a file as the directory", {"x.dbf"}, "a.db2", "", 1, {}, NO_TARGET_DIRECTORY},
      {"an empty directory name", {"x.dbf"}, "", "", 1, {}, NO_TARGET_DIRECTORY},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Harness h;
    h.fs.files = {{"X.DBF", database_holding("xxx")},
                  {"Y.DBF", database_holding("yyy")},
                  {"A.DB2", database_holding("aaa")},
                  {"OLD/X.DBF", database_holding("old")},
                  {"LINK.DBF", database_holding("lnk")}};
    h.fs.aliases["OUT/LINK.DBF"] = "LINK.DBF";
    h.fs.directories = {"OUT"};
    h.terminal.type(c.typed);
    std::map<std::string, Bytes> expected = h.fs.files;
    EXPECT_EQ(testing::run_program(h.terminal, h.fs, h.standard_output, c.arguments, c.target), c.status);
    for (const auto& [output, input] : c.outputs)
      expected[output] = testing::expected_dbase3(expected.at(input));
    EXPECT_EQ(h.fs.files, expected);
    EXPECT_NE(h.dialogue().find(c.shown), std::string::npos) << h.dialogue();
    if (c.shown == NO_TARGET_DIRECTORY) {
      EXPECT_EQ(h.dialogue(), NO_TARGET_DIRECTORY) << "no file is named";
      EXPECT_EQ(h.fs.reads, 0);
    }
  }
}

TEST(Program, NoCountAfterOneNameOrARunTimeError) {
  {
    Harness h;
    h.fs.files = batch_folder();
    EXPECT_EQ(h.run({"a.db2"}), 0);
    EXPECT_TRUE(h.dialogue().ends_with("A.DBF" + CONVERTED + "\r\n")) << h.dialogue();
  }
  {
    Harness h;
    h.fs.files = batch_folder();
    h.fs.fault = MemoryFileSystem::Fault{MemoryFileSystem::Fault::WRITE, 2, 28};
    EXPECT_EQ(h.run({"a.db2", "b.db2", "c.db2"}), 28);
    EXPECT_EQ(h.dialogue().find(english_text(&console::Messages::MSG_SUMMARY_CONVERTED)), std::string::npos)
        << h.dialogue();
    EXPECT_EQ(h.standard_output.text(), "Runtime error 028 at 0002:0030.\r\n");
  }
}

TEST(Program, RefusedInputsAreClosed) {
  // A folder of files refused once opened, then one that converts: each
  // refused input is closed before the next name.
  Harness h;
  std::vector<std::string> arguments;
  for (int i = 0; i < 20; ++i) {
    std::string name = std::to_string(i);
    name += ".DB2";
    h.fs.files[name] = with_version(0x03);
    arguments.push_back(name);
  }
  h.fs.files["LAST.DB2"] = sample();
  arguments.push_back("LAST.DB2");
  EXPECT_EQ(h.run(arguments), 1);
  EXPECT_EQ(h.fs.closes, 20 + 2);
  EXPECT_EQ(h.fs.open_handles(), 0u);
  EXPECT_EQ(h.fs.files.count("LAST.DBF"), 1u);
}

// A file system that raises the break at the nth read or the nth close, as
// a key pressed then.
class BreakingFileSystem : public MemoryFileSystem {
 public:
  int break_at_read = 0;
  int break_at_close = 0;
  host::IoResult read(host::FileHandle file, std::uint8_t* buffer, std::size_t count) override {
    if (++reads_seen == break_at_read) host::raise_break();
    return MemoryFileSystem::read(file, buffer, count);
  }
  int close(host::FileHandle file) override {
    if (++closes_seen == break_at_close) host::raise_break();
    return MemoryFileSystem::close(file);
  }

 private:
  int reads_seen = 0, closes_seen = 0;
};

TEST(Program, BreakDuringTheSecondFileEndsTheRunWhereARunOfItAloneWould) {
  // Each file is read in one call and closed in two (the output, then the
  // input).
  struct Case {
    const char* name;
    int break_at_read, break_at_close;
    std::string screen_end;  // of the second file's part of the screen
    bool second_converted;
  } cases[] = {
      // Its header has been read: the break is taken at the report's first text.
      {"during its report", 2, 0, english_text(&console::Messages::MSG_LAST_UPDATE) + "^C\r\n", false},
      // The copy finishes, the output takes its name, then the closing line's first text.
      {"during its copy", 0, 3, "B.DB2^C\r\n", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FakeTerminal terminal;
    BreakingFileSystem fs;
    fs.files = batch_folder();
    fs.break_at_read = c.break_at_read;
    fs.break_at_close = c.break_at_close;
    CapturedOutput out;
    EXPECT_EQ(testing::run_program(terminal, fs, out, {"a.db2", "b.db2", "c.db2"}), 255);
    EXPECT_FALSE(host::break_pending());
    const std::string& screen = terminal.output;
    const std::size_t second = screen.find("A.DB2" + JOIN + "A.DBF" + CONVERTED + "\r\n\r\n");
    ASSERT_NE(second, std::string::npos) << screen;
    EXPECT_TRUE(screen.ends_with(c.screen_end)) << screen;
    EXPECT_EQ(screen.find("C.DB2"), std::string::npos) << "the third file was named";

    std::map<std::string, Bytes> expected = batch_folder();
    expected["A.DBF"] = testing::expected_dbase3(expected["A.DB2"]);
    if (c.second_converted) expected["B.DBF"] = testing::expected_dbase3(expected["B.DB2"]);
    EXPECT_EQ(fs.files, expected);
    EXPECT_EQ(out.text(), "");
  }
}

// A batch with a refusal of every kind that a run finds before it creates
// the output, and a table with records marked deleted: the runs of each
// mode, on a plain terminal, in both languages.
struct ModeRun {
  int status;
  std::string shown;  // the plain lines (UTF-8, LF)
  std::map<std::string, Bytes> files;
  std::vector<std::string> created;
};

ModeRun run_in_mode(const console::Messages& messages, bool quiet, bool dry_run) {
  FakeTerminal terminal(false);
  MemoryFileSystem fs;
  CapturedOutput out;
  fs.files = batch_folder();
  Bytes deleted = database_holding("ddd");
  deleted[521] = '*';
  fs.files["DEL.DB2"] = deleted;
  fs.files["V3.DB2"] = with_version(0x03);
  fs.files["LINK.DB2"] = database_holding("lnk");
  fs.aliases["LINK.DBF"] = "LINK.DB2";
  CommandLine command_line =
      testing::convert_command({"a.db2", "del.db2", "missing.db2", "x.dbf", "v3.db2", "short.db2", "link.db2",
                                "sales.db2", "sales.old", "A.DB2"});
  command_line.quiet = quiet;
  command_line.dry_run = dry_run;
  Program program(command_line, testing::program_host(terminal, fs, out), messages);
  const int status = program.run();
  EXPECT_EQ(out.text(), "");
  return {status, terminal.output, fs.files, fs.created};
}

TEST(Program, QuietAndDryRunsOfABatchWithEveryRefusal) {
  for (const console::Messages* m : {&console::ENGLISH_MESSAGES, &console::GERMAN_MESSAGES}) {
    const auto shown = [](std::string_view text) { return text::cp437_to_utf8(text); };
    const console::Messages& l = *m;
    SCOPED_TRACE(shown(l.MSG_TITLE));
    const auto refused = [&](const std::string& message, const std::string& name) {
      return message + name + shown(l.MSG_NOT_CONVERTED) + "\n";
    };
    const std::string dbf_refused = shown(l.MSG_DBF_REFUSED_1) + shown(l.MSG_DBF_REFUSED_2) + "\n" +
                                    shown(l.MSG_DBF_REFUSED_3) + "\n" + shown(l.MSG_DBF_ELSEWHERE) + "\n";
    // The refused names in the order given, each named below its message.
    const std::string refusals[] = {
        refused(shown(l.MSG_NOT_FOUND) + "\n", "missing.db2"),
        refused(dbf_refused, "x.dbf"),
        refused(shown(l.MSG_NOT_DBASE2) + "\n", "v3.db2"),
        refused(shown(l.MSG_HEADER_INCOMPLETE) + "\n", "short.db2"),
        refused(dbf_refused, "link.db2"),
        refused(shown(l.MSG_WRITTEN_TWICE) + "\n", "sales.old"),
        refused(shown(l.MSG_WRITTEN_TWICE) + "\n", "A.DB2"),
    };
    const std::string deleted_notice = shown(l.MSG_DELETED) + "1\n";
    const auto closing = [&](const std::string& input, const std::string& output, console::MessageText end) {
      return input + shown(l.MSG_JOIN) + output + shown(end) + "\n";
    };
    const auto summary = [&](console::MessageText first, int done) {
      return shown(first) + std::to_string(done) + shown(l.MSG_SUMMARY_REFUSED) + "7\n";
    };

    const ModeRun real = run_in_mode(l, false, false);
    EXPECT_EQ(real.status, 1);
    for (const std::string& refusal : refusals) {
      EXPECT_NE(real.shown.find("\n" + refusal), std::string::npos) << refusal << real.shown;
    }
    EXPECT_NE(real.shown.find(deleted_notice + closing("DEL.DB2", "DEL.DBF", l.MSG_CONVERTED)),
              std::string::npos)
        << real.shown;

    // Quiet: the notices and closing line of the file that has one, every
    // refusal and the count; nothing else, no empty line.
    const ModeRun quiet = run_in_mode(l, true, false);
    EXPECT_EQ(quiet.status, real.status);
    std::string expected = deleted_notice + closing("DEL.DB2", "DEL.DBF", l.MSG_CONVERTED);
    for (const std::string& refusal : refusals) expected += refusal;
    EXPECT_EQ(quiet.shown, expected + summary(l.MSG_SUMMARY_CONVERTED, 3));
    EXPECT_EQ(quiet.files, real.files);

    // A dry run: the real run's dialogue word for word, but for the closing
    // lines and the count; nothing created, written or removed.
    const ModeRun dry = run_in_mode(l, false, true);
    EXPECT_EQ(dry.status, real.status);
    std::string as_checked = real.shown;
    const auto replace_all = [](std::string& text, const std::string& from, const std::string& to) {
      for (std::size_t at = 0; (at = text.find(from, at)) != std::string::npos; at += to.size()) {
        text.replace(at, from.size(), to);
      }
    };
    // (Each output's name ends in .DBF; the German "not converted" ends as
    // "converted" does.)
    replace_all(as_checked, ".DBF" + shown(l.MSG_CONVERTED) + "\n", ".DBF" + shown(l.MSG_CHECKED) + "\n");
    replace_all(as_checked, shown(l.MSG_SUMMARY_CONVERTED), shown(l.MSG_SUMMARY_CHECKED));
    EXPECT_EQ(dry.shown, as_checked);
    const ModeRun untouched = run_in_mode(l, true, true);
    EXPECT_EQ(dry.files, untouched.files);
    EXPECT_TRUE(dry.created.empty());
    EXPECT_EQ(dry.files.count("A.DBF"), 0u);

    // Both: the quiet lines of a dry run.
    EXPECT_EQ(untouched.status, real.status);
    expected = deleted_notice + closing("DEL.DB2", "DEL.DBF", l.MSG_CHECKED);
    for (const std::string& refusal : refusals) expected += refusal;
    EXPECT_EQ(untouched.shown, expected + summary(l.MSG_SUMMARY_CHECKED, 3));
    EXPECT_TRUE(untouched.created.empty());
  }
}

}  // namespace
}  // namespace upgrade::driver
