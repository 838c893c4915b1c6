// Every read, write and close of a conversion that spans several blocks is
// made to fail in turn: each failure must end the run with exactly one report
// line and the error number as exit status, and leave the output's name as
// it was, with no temporary file; an output written in place holds only the
// full blocks written before the failure.
#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include "driver/program.h"
#include "tests/dbase2_builder.h"
#include "tests/expected_conversion.h"
#include "tests/fakes.h"
#include "tests/message_texts.h"
#include "tests/program_run.h"

namespace upgrade {
namespace {

using testing::CapturedOutput;
using testing::FakeTerminal;
using testing::MemoryFileSystem;
using Bytes = std::vector<std::uint8_t>;
using Fault = MemoryFileSystem::Fault;

constexpr std::size_t BLOCK = 16384;
const std::string CLOSING = testing::english_text(&console::Messages::MSG_CONVERTED);
const std::string JOIN = testing::english_text(&console::Messages::MSG_JOIN);

// About 400 KiB of records of 100 bytes (flag and 99 data bytes), so that the
// output fills its first block, one piece of the copy buffer, and leaves a
// shorter last piece to finish.
const testing::Dbase2Layout LAYOUT = {
    .record_count = 4000,
    .fields = {{"NAME", 'C', 40}, {"CITY", 'C', 50}, {"AMOUNT", 'N', 9, 2}},
};

Bytes input_file() {
  Bytes input = testing::dbase2_header(LAYOUT);
  for (int r = 0; r < LAYOUT.record_count; ++r) {
    input.push_back(r % 7 == 0 ? '*' : ' ');
    for (int i = 0; i < 99; ++i) input.push_back(static_cast<std::uint8_t>('A' + (r + i) % 26));
  }
  input.push_back(0x1A);
  return input;
}

Bytes expected_output() { return testing::expected_dbase3(input_file()); }

// A file system that notes, at every read (also at an offset) and close, how
// many writes have been made: where in the run each call falls.
class TracingFileSystem : public MemoryFileSystem {
 public:
  host::IoResult read(host::FileHandle file, std::uint8_t* buffer, std::size_t count) override {
    writes_before_read.push_back(writes);
    return MemoryFileSystem::read(file, buffer, count);
  }
  host::IoResult read_at(host::FileHandle file, std::uint64_t offset, std::uint8_t* buffer,
                         std::size_t count) override {
    writes_before_read.push_back(writes);
    return MemoryFileSystem::read_at(file, offset, buffer, count);
  }
  int close(host::FileHandle file) override {
    writes_before_close.push_back(writes);
    return MemoryFileSystem::close(file);
  }
  std::vector<int> writes_before_read, writes_before_close;
};

// Where the output is written: to a new file that takes the output's name at
// the end, or, where the directory takes no new file, in place over the old
// one.
enum class Placement { BESIDE, IN_PLACE };
const char* name_of(Placement placement) { return placement == Placement::BESIDE ? "beside" : "in place"; }

// What PRICES.DBF holds before each run.
const Bytes OLD_OUTPUT = testing::bytes("PRICES.DBF of an earlier run");

struct ConversionRun {
  TracingFileSystem fs;
  FakeTerminal terminal{false};
  CapturedOutput standard_output;
  int status = -1;

  explicit ConversionRun(std::optional<Fault> fault, Placement placement = Placement::BESIDE,
                         std::size_t max_write = SIZE_MAX) {
    fs.files["PRICES.DB2"] = input_file();
    fs.files["PRICES.DBF"] = OLD_OUTPUT;
    fs.no_new_files = placement == Placement::IN_PLACE;
    fs.fault = fault;
    fs.max_write = max_write;
    status = testing::run_program(terminal, fs, standard_output, {"prices.db2"});
  }
  const Bytes& output() const { return fs.files.at("PRICES.DBF"); }
  // Only the input and the output are left: no temporary file.
  bool only_input_and_output() const {
    return fs.files.size() == 2 && fs.files.count("PRICES.DB2") && fs.files.count("PRICES.DBF");
  }
};

std::string report(int number, const char* location) {
  char line[64];
  std::snprintf(line, sizeof line, "Runtime error %03d at %s.\r\n", number, location);
  return line;
}

// The output's first `count` writes of a clean run: its first block, then
// pieces of the copy buffer.
Bytes first_writes(const ConversionRun& clean, int count) {
  std::size_t size = 0;
  for (int i = 0; i < count; ++i) size += clean.fs.write_sizes.at(static_cast<std::size_t>(i));
  const Bytes all = expected_output();
  return Bytes(all.begin(), all.begin() + static_cast<std::ptrdiff_t>(size));
}

const Placement PLACEMENTS[] = {Placement::BESIDE, Placement::IN_PLACE};

TEST(Faults, CleanRunIsTheReference) {
  for (const Placement placement : PLACEMENTS) {
    SCOPED_TRACE(name_of(placement));
    const ConversionRun clean(std::nullopt, placement);
    ASSERT_EQ(clean.status, 0);
    EXPECT_EQ(clean.output(), expected_output());
    EXPECT_TRUE(clean.only_input_and_output());
    EXPECT_EQ(clean.standard_output.text(), "");
    // 400 KiB in and out: the header's block, the byte after the counted
    // records (an end mark), then the rest of the records in two reads into
    // the copy buffer; a full piece of the buffer, which holds the header,
    // and the shorter last one; then the two closes.
    EXPECT_EQ(clean.fs.reads, 4);
    EXPECT_EQ(clean.fs.writes, 2);
    EXPECT_EQ(clean.fs.write_sizes, (std::vector<std::size_t>{262144, 129 + 400000 + 1 - 262144}));
    EXPECT_EQ(clean.fs.closes, 2);
    EXPECT_EQ(clean.fs.writes_before_read, (std::vector<int>{0, 0, 0, 1}));
  }
}

TEST(Faults, EveryReadFailureEndsTheRunAtOnce) {
  const ConversionRun clean(std::nullopt);
  for (const Placement placement : PLACEMENTS) {
    for (const int error : {EIO, EBADF, EINVAL}) {
      for (int n = 1; n <= clean.fs.reads; ++n) {
        SCOPED_TRACE(std::string(name_of(placement)) + ", read " + std::to_string(n) + ", errno " +
                     std::to_string(error));
        const ConversionRun run(Fault{Fault::READ, n, error}, placement);
        EXPECT_EQ(run.status, error);
        EXPECT_EQ(run.standard_output.text(), report(error, "0002:0010"));
        EXPECT_EQ(run.terminal.output.find(CLOSING), std::string::npos);
        EXPECT_EQ(run.fs.reads, n) << "read on after the failure";
        EXPECT_EQ(run.fs.closes, 0);
        const int blocks = clean.fs.writes_before_read[static_cast<std::size_t>(n - 1)];
        EXPECT_EQ(run.fs.writes, blocks) << "pending bytes were written after the failure";
        EXPECT_TRUE(run.only_input_and_output());
        if (placement == Placement::BESIDE || n <= 2) {
          // The header and the byte after its records are read before the
          // output is created.
          EXPECT_EQ(run.output(), OLD_OUTPUT);
        } else {
          EXPECT_EQ(run.output(), first_writes(clean, blocks));
        }
      }
    }
  }
}

TEST(Faults, EveryWriteFailureLeavesTheOldOutputOrTheFullBlocksBeforeIt) {
  const ConversionRun clean(std::nullopt);
  for (const Placement placement : PLACEMENTS) {
    for (const int error : {ENOSPC, EFBIG, EIO, EBADF}) {
      for (int n = 1; n <= clean.fs.writes; ++n) {
        SCOPED_TRACE(std::string(name_of(placement)) + ", write " + std::to_string(n) + ", errno " +
                     std::to_string(error));
        const ConversionRun run(Fault{Fault::WRITE, n, error}, placement);
        const bool last = n == clean.fs.writes;  // the partial block, by finish
        EXPECT_EQ(run.status, error);
        EXPECT_EQ(run.standard_output.text(), report(error, last ? "0002:0030" : "0002:0020"));
        EXPECT_EQ(run.terminal.output.find(CLOSING), std::string::npos);
        EXPECT_EQ(run.fs.writes, n) << "wrote on after the failure";
        EXPECT_EQ(run.fs.closes, 0);
        EXPECT_TRUE(run.only_input_and_output());
        if (placement == Placement::BESIDE) {
          EXPECT_EQ(run.output(), OLD_OUTPUT);
        } else {
          EXPECT_EQ(run.output().size() % BLOCK, 0u);
          EXPECT_EQ(run.output(), first_writes(clean, n - 1));
        }
      }
    }
  }
}

TEST(Faults, CloseFailureComesAfterTheOutputIsComplete) {
  struct Case {
    int nth;
    const char* location;
  } cases[] = {{1, "0002:0040"}, {2, "0002:0050"}};  // the output is closed first
  for (const Placement placement : PLACEMENTS) {
    for (const auto& c : cases) {
      for (const int error : {EIO, EBADF, ENOSPC}) {
        SCOPED_TRACE(std::string(name_of(placement)) + ", close " + std::to_string(c.nth) + ", errno " +
                     std::to_string(error));
        const ConversionRun run(Fault{Fault::CLOSE, c.nth, error}, placement);
        EXPECT_EQ(run.status, error);
        EXPECT_EQ(run.standard_output.text(), report(error, c.location));
        EXPECT_EQ(run.terminal.output.find(CLOSING), std::string::npos);
        EXPECT_EQ(run.fs.closes, c.nth);
        EXPECT_TRUE(run.only_input_and_output());
        // A run that reports an error never puts its output in place.
        EXPECT_EQ(run.output(), placement == Placement::BESIDE ? OLD_OUTPUT : expected_output());
      }
    }
  }
}

// A name the output cannot take (too long, an append-only old output, no
// room in the folder) is a refusal, not a run-time error.
TEST(Faults, OutputThatCannotTakeItsNameIsRemoved) {
  for (const int error : {EIO, ENOSPC, EPERM, ENAMETOOLONG}) {
    SCOPED_TRACE(error);
    const ConversionRun run(Fault{Fault::COMMIT, 1, error});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.standard_output.text(), "");
    EXPECT_NE(run.terminal.output.find(testing::english_text(&console::Messages::MSG_CANNOT_CREATE)),
              std::string::npos);
    EXPECT_EQ(run.terminal.output.find(CLOSING), std::string::npos);
    EXPECT_EQ(run.fs.closes, 2);
    EXPECT_EQ(run.output(), OLD_OUTPUT);
    EXPECT_TRUE(run.only_input_and_output());
  }
}

TEST(Faults, ShortWritesAreContinuedUntilTheBlockIsStored) {
  for (const std::size_t max_write : {std::size_t{1}, std::size_t{1000}, BLOCK - 1, BLOCK}) {
    SCOPED_TRACE("max_write " + std::to_string(max_write));
    const ConversionRun run(std::nullopt, Placement::BESIDE, max_write);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.standard_output.text(), "");
    EXPECT_EQ(run.output(), expected_output());
    for (const std::size_t size : run.fs.write_sizes) EXPECT_LE(size, max_write);
  }
}

TEST(Faults, WriteThatStoresNothingIsNoSpace) {
  for (const Placement placement : PLACEMENTS) {
    SCOPED_TRACE(name_of(placement));
    const ConversionRun run(std::nullopt, placement, 0);
    EXPECT_EQ(run.status, ENOSPC);
    EXPECT_EQ(run.standard_output.text(), report(ENOSPC, "0002:0020"));
    EXPECT_EQ(run.fs.writes, 1);
    EXPECT_EQ(run.output(), placement == Placement::BESIDE ? OLD_OUTPUT : Bytes{});
    EXPECT_TRUE(run.only_input_and_output());
    EXPECT_EQ(run.terminal.output.find(CLOSING), std::string::npos);
  }
}

// Three files on the command line, each as large as above, and every read,
// write, close and commit of the second failing in turn: the first stays
// converted, the run ends with the one report line and the error number, and
// nothing is left of the second (its old output kept) or done for the third.
TEST(Faults, FailureInTheSecondOfThreeFilesEndsTheRunThere) {
  struct Failure {
    Fault::Operation operation;
    int first, last;  // the second file's calls of that operation
    const char* location;
  } failures[] = {
      {Fault::READ, 5, 8, "0002:0010"},  {Fault::WRITE, 3, 3, "0002:0020"},
      {Fault::WRITE, 4, 4, "0002:0030"}, {Fault::CLOSE, 3, 3, "0002:0040"},
      {Fault::CLOSE, 4, 4, "0002:0050"},
  };
  for (const auto& f : failures) {
    for (int nth = f.first; nth <= f.last; ++nth) {
      SCOPED_TRACE(std::string(f.location) + " at call " + std::to_string(nth));
      MemoryFileSystem fs;
      for (const char* name : {"FIRST.DB2", "SECOND.DB2", "THIRD.DB2"}) fs.files[name] = input_file();
      fs.files["SECOND.DBF"] = OLD_OUTPUT;
      const auto before = fs.files;
      fs.fault = Fault{f.operation, nth, EIO};
      FakeTerminal terminal(false);
      CapturedOutput standard_output;
      const int status =
          testing::run_program(terminal, fs, standard_output, {"first.db2", "second.db2", "third.db2"});
      EXPECT_EQ(status, EIO);
      EXPECT_EQ(standard_output.text(), report(EIO, f.location));
      auto expected = before;
      expected["FIRST.DBF"] = expected_output();
      EXPECT_EQ(fs.files, expected) << "the second's output or a temporary file was left";
      // The second's header, and the byte after its records, are read
      // before its output is started.
      std::vector<std::string> created = {"FIRST.DBF", "SECOND.DBF"};
      if (f.operation == Fault::READ && nth <= f.first + 1) created.pop_back();
      EXPECT_EQ(fs.created, created);
      EXPECT_NE(terminal.output.find("FIRST.DB2" + JOIN + "FIRST.DBF" + CLOSING), std::string::npos);
      EXPECT_EQ(terminal.output.find("SECOND.DB2 =>"), std::string::npos);
      EXPECT_EQ(terminal.output.find("THIRD"), std::string::npos);
    }
  }
}

// The second of three outputs cannot take its name: refused, its old output
// kept, and the third converted.
TEST(Faults, NameFailureInTheSecondOfThreeFilesLetsTheThirdConvert) {
  MemoryFileSystem fs;
  for (const char* name : {"FIRST.DB2", "SECOND.DB2", "THIRD.DB2"}) fs.files[name] = input_file();
  fs.files["SECOND.DBF"] = OLD_OUTPUT;
  auto expected = fs.files;
  fs.fault = Fault{Fault::COMMIT, 2, EPERM};
  FakeTerminal terminal(false);
  CapturedOutput standard_output;
  EXPECT_EQ(testing::run_program(terminal, fs, standard_output, {"first.db2", "second.db2", "third.db2"}), 1);
  EXPECT_EQ(standard_output.text(), "");
  expected["FIRST.DBF"] = expected_output();
  expected["THIRD.DBF"] = expected_output();
  EXPECT_EQ(fs.files, expected);
  EXPECT_NE(terminal.output.find(testing::english_text(&console::Messages::MSG_CANNOT_CREATE)),
            std::string::npos);
  EXPECT_NE(terminal.output.find("THIRD.DB2" + JOIN + "THIRD.DBF" + CLOSING), std::string::npos);
}

}  // namespace
}  // namespace upgrade
