// The records into an SQLite database: each value of the type its field
// gives, each table whole or not at all, the database refused before any
// table where it is none.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cerrno>
#include <fstream>

#include "driver/program.h"
#include "host/break_flag.h"
#include "tests/dbase2_builder.h"
#include "tests/expected_exports.h"
#include "tests/fakes.h"
#include "tests/message_texts.h"
#include "tests/program_run.h"
#include "tests/temp_dir.h"

namespace upgrade::driver {
namespace {

using testing::english_text;
using testing::MemoryFileSystem;
using Bytes = std::vector<std::uint8_t>;

// A file system on which the nth read of the input raises the break and
// returns EINTR, as a read cut short by Ctrl-C does.
class BreakingFileSystem : public MemoryFileSystem {
 public:
  int break_in_read = 0;  // counted from 1; 0: never
  host::IoResult read(host::FileHandle file, std::uint8_t* buffer, std::size_t count) override {
    if (++reads_seen != break_in_read) return MemoryFileSystem::read(file, buffer, count);
    host::raise_break();
    return {0, EINTR};
  }

 private:
  int reads_seen = 0;
};

struct SqliteRun {
  testing::TempDir dir;
  testing::FakeTerminal terminal{true, 80};
  BreakingFileSystem fs;
  testing::CapturedOutput standard_output;
  std::string database() const { return (dir / "db.sqlite").string(); }
  int run(std::vector<std::string> names) {
    CommandLine line = testing::convert_command(std::move(names));
    line.sqlite_file = database();
    Program program(line, testing::program_host(terminal, fs, standard_output), console::ENGLISH_MESSAGES);
    const int status = program.run();
    host::clear_break();
    return status;
  }
  // The rows of `query`, each value as "type:text", separated by '|'.
  std::vector<std::string> rows(const std::string& query) const {
    sqlite3* db = nullptr;
    EXPECT_EQ(sqlite3_open_v2(database().c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    sqlite3_stmt* statement = nullptr;
    std::vector<std::string> out;
    if (sqlite3_prepare_v2(db, query.c_str(), -1, &statement, nullptr) == SQLITE_OK) {
      while (sqlite3_step(statement) == SQLITE_ROW) {
        std::string row;
        for (int c = 0; c < sqlite3_column_count(statement); ++c) {
          const char* types[] = {"", "integer", "real", "text", "blob", "null"};
          const char* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, c));
          row +=
              std::string(c ? "|" : "") + types[sqlite3_column_type(statement, c)] + ":" + (text ? text : "");
        }
        out.push_back(row);
      }
    } else {
      out.push_back(std::string("error: ") + sqlite3_errmsg(db));
    }
    sqlite3_finalize(statement);
    sqlite3_close(db);
    return out;
  }
};

Bytes table(const std::vector<testing::FieldLayout>& fields, const std::vector<std::string>& records) {
  Bytes input = testing::dbase2_header({.record_count = static_cast<std::uint16_t>(records.size()),
                                        .record_length = std::nullopt,
                                        .fields = fields});
  for (const std::string& r : records) input.insert(input.end(), r.begin(), r.end());
  input.push_back(0x1A);
  return input;
}

// A table of `count` records of one C field of 60 bytes holding `text`.
Bytes text_table(std::size_t count, const std::string& text) {
  std::string record = " " + text;
  record.resize(61, ' ');
  return table({{"T", 'C', 60}}, std::vector<std::string>(count, record));
}

TEST(SqliteExport, ValuesOfTheTypesTheirFieldsGive) {
  SqliteRun r;
  const auto record = [](char flag, const char* name, const char* amount, const char* count, char ok) {
    return std::string(1, flag) + std::string(name, 6) + std::string(amount, 6) + std::string(count, 4) + ok;
  };
  r.fs.files["T.DB2"] =
      table({{"name", 'C', 6}, {"AMOUNT", 'N', 6, 2}, {"COUNT", 'N', 4}, {"OK", 'L', 1}},
            {record(' ', "K\x94ln ", "  1.50", "  12", 't'), record(' ', "      ", "     .", "    ", '?'),
             record('*', "gone  ", "  9.99", "   9", 'T'), record(' ', "x\0y\0\0\0", " -12  ", "1 2 ", 'n'),
             record(' ', "odd   ", "  abc ", "0042", '#')});
  ASSERT_EQ(r.run({"t.db2"}), 0) << r.terminal.output;
  EXPECT_EQ(r.rows("SELECT NAME, AMOUNT, COUNT, OK FROM T ORDER BY rowid"),
            (std::vector<std::string>{"text:K\xC3\xB6ln|real:1.5|integer:12|integer:1",
                                      "text:|null:|null:|null:", "text:x y|real:-12.0|text:1 2|integer:0",
                                      "text:odd|text:abc|integer:42|text:#"}));
  EXPECT_EQ(r.rows("SELECT group_concat(name || ' ' || type, ', ') FROM pragma_table_info('T')"),
            std::vector<std::string>{"text:NAME TEXT, AMOUNT REAL, COUNT INTEGER, OK INTEGER"});
  const std::string& screen = r.terminal.output;
  EXPECT_NE(screen.find(english_text(&console::Messages::MSG_NOT_NUMBERS) + "\x1b[1m2\r\n"),
            std::string::npos)
      << screen;
  EXPECT_NE(screen.find("T.DB2" + english_text(&console::Messages::MSG_JOIN) + r.database() + ":T" +
                        english_text(&console::Messages::MSG_CONVERTED)),
            std::string::npos)
      << screen;
  EXPECT_EQ(r.fs.created, std::vector<std::string>{}) << "no file of the file system's";
}

TEST(SqliteExport, ATableOfThatNameIsReplacedAndOneOfThisRunRefused) {
  SqliteRun r;
  r.fs.files["S.DB2"] = text_table(2, "new");
  r.fs.files["S.OLD"] = text_table(1, "other");
  {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(r.database().c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, "CREATE TABLE S (X); INSERT INTO S VALUES (1); CREATE TABLE KEPT (Y)", nullptr,
                           nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(db);
  }
  EXPECT_EQ(r.run({"s.db2", "s.old"}), 1);
  EXPECT_EQ(r.rows("SELECT T FROM S"), (std::vector<std::string>{"text:new", "text:new"}));
  EXPECT_EQ(r.rows("SELECT count(*) FROM sqlite_master WHERE name = 'KEPT'"),
            std::vector<std::string>{"integer:1"});
  EXPECT_NE(r.terminal.output.find(english_text(&console::Messages::MSG_WRITTEN_TWICE)), std::string::npos);
}

TEST(SqliteExport, AFileThatIsNoDatabaseIsRefusedBeforeAnyTable) {
  SqliteRun r;
  { std::ofstream(r.database()) << "not a database, but a letter of some length: " << std::string(600, 'x'); }
  r.fs.files["T.DB2"] = text_table(1, "a");
  EXPECT_EQ(r.run({"t.db2"}), 1);
  const std::string& screen = r.terminal.output;
  EXPECT_NE(screen.find(english_text(&console::Messages::MSG_NOT_SQLITE) + "\r\n"), std::string::npos)
      << screen;
  EXPECT_EQ(screen.find(english_text(&console::Messages::MSG_RECORD_COUNT)), std::string::npos) << screen;
  EXPECT_EQ(r.fs.reads, 0) << "no input read";
}

// A break, and a failed read, while a table is written: the tables before
// it stay whole, it is not there, and the run ends.
TEST(SqliteExport, ABreakOrAFailureLeavesNoHalfTable) {
  for (const bool fault : {false, true}) {
    SCOPED_TRACE(fault ? "read fails" : "break");
    SqliteRun r;
    r.fs.files["A.DB2"] = text_table(3, "first");
    r.fs.files["B.DB2"] = text_table(2000, "second");  // beyond its first block
    r.fs.files["C.DB2"] = text_table(1, "third");
    // A's first read holds all of it; B's second read is in its records.
    if (fault) {
      r.fs.fault = MemoryFileSystem::Fault{MemoryFileSystem::Fault::READ, 3, EIO};
    } else {
      r.fs.break_in_read = 3;
    }
    EXPECT_EQ(r.run({"a.db2", "b.db2", "c.db2"}), fault ? EIO : 255) << r.terminal.output;
    EXPECT_EQ(r.rows("SELECT count(*), min(T) FROM A"), std::vector<std::string>{"integer:3|text:first"});
    EXPECT_EQ(r.rows("SELECT group_concat(name) FROM sqlite_master"), std::vector<std::string>{"text:A"});
  }
}

}  // namespace
}  // namespace upgrade::driver
