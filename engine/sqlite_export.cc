#include "engine/sqlite_export.h"

#include <sqlite3.h>

#include <cerrno>
#include <memory>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/field_values.h"
#include "engine/run_time_error.h"
#include "host/shared_library.h"

namespace upgrade::engine {
namespace {

// The calls of libsqlite3 the export makes. The library is loaded when a
// database is first opened, not at the program's start: every other run
// would pay for loading it (a third more memory, and its pages read from
// disk on a cold start).
struct SqliteCalls {
  decltype(&::sqlite3_open_v2) open_v2;
  decltype(&::sqlite3_close_v2) close_v2;
  decltype(&::sqlite3_exec) exec;
  decltype(&::sqlite3_system_errno) system_errno;
  decltype(&::sqlite3_prepare_v2) prepare_v2;
  decltype(&::sqlite3_finalize) finalize;
  decltype(&::sqlite3_bind_null) bind_null;
  decltype(&::sqlite3_bind_int) bind_int;
  decltype(&::sqlite3_bind_text) bind_text;
  decltype(&::sqlite3_step) step;
  decltype(&::sqlite3_reset) reset;
};

// The calls, loaded once a run; nullptr where the library or one of them
// cannot be had.
const SqliteCalls* sqlite_calls() {
  static const std::unique_ptr<host::SharedLibrary> library = host::SharedLibrary::open("libsqlite3.so.0");
  static const std::unique_ptr<const SqliteCalls> calls = []() -> std::unique_ptr<const SqliteCalls> {
    if (!library) return nullptr;
    bool complete = true;
    const auto load = [&](auto& call, const char* name) {
      call = reinterpret_cast<std::remove_reference_t<decltype(call)>>(library->function(name));
      complete = complete && call != nullptr;
    };
    auto made = std::make_unique<SqliteCalls>();
    load(made->open_v2, "sqlite3_open_v2");
    load(made->close_v2, "sqlite3_close_v2");
    load(made->exec, "sqlite3_exec");
    load(made->system_errno, "sqlite3_system_errno");
    load(made->prepare_v2, "sqlite3_prepare_v2");
    load(made->finalize, "sqlite3_finalize");
    load(made->bind_null, "sqlite3_bind_null");
    load(made->bind_int, "sqlite3_bind_int");
    load(made->bind_text, "sqlite3_bind_text");
    load(made->step, "sqlite3_step");
    load(made->reset, "sqlite3_reset");
    if (!complete) return nullptr;
    return made;
  }();
  return calls.get();
}

// How often, in records, a table's write looks for a break.
constexpr std::size_t BREAK_CHECK_RECORDS = 4096;

// An identifier in double quotes, a quotation mark in it doubled.
std::string quoted(std::string_view name) {
  std::string out = "\"";
  for (const char c : name) {
    if (c == '"') out += '"';
    out += c;
  }
  return out += '"';
}

const char* column_type(const Dbase2Field& field) {
  if (field.type == 'N') return field.decimals > 0 ? "REAL" : "INTEGER";
  if (field.type == 'L') return "INTEGER";
  return "TEXT";
}

}  // namespace

struct SqliteDatabase::Handle {
  sqlite3* db = nullptr;

  ~Handle() { sqlite_calls()->close_v2(db); }

  // A failed call as the run-time error it ends the run with: the system's
  // error number where SQLite kept one.
  [[noreturn]] void fail(int result, ErrorSite site) const {
    int number = db != nullptr ? sqlite_calls()->system_errno(db) : 0;
    if (number == 0) number = result == SQLITE_FULL ? ENOSPC : EIO;
    throw RunTimeError{number, site};
  }

  void execute(const std::string& statement, ErrorSite site = ErrorSite::WRITE_OUTPUT) const {
    const int result = sqlite_calls()->exec(db, statement.c_str(), nullptr, nullptr, nullptr);
    if (result != SQLITE_OK) fail(result, site);
  }
};

bool sqlite_in_build() { return true; }

SqliteDatabase::SqliteDatabase() = default;
SqliteDatabase::~SqliteDatabase() = default;

SqliteDatabase::Opened SqliteDatabase::open(const std::string& path) {
  if (sqlite_calls() == nullptr) return Opened::CANNOT_OPEN;
  handle_ = std::make_unique<Handle>();
  if (sqlite_calls()->open_v2(path.c_str(), &handle_->db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                              nullptr) != SQLITE_OK) {
    handle_.reset();
    return Opened::CANNOT_OPEN;
  }
  // Reading the schema reads the file's header: a file that is no database
  // shows here.
  const int result =
      sqlite_calls()->exec(handle_->db, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr);
  if (result == SQLITE_OK) return Opened::OK;
  handle_.reset();
  return result == SQLITE_NOTADB ? Opened::NOT_A_DATABASE : Opened::CANNOT_OPEN;
}

SqliteDatabase::Written SqliteDatabase::write_table(const std::string& name, Conversion& conversion,
                                                    const std::function<void()>& check_break) {
  const ConversionState& state = conversion.state();
  const std::vector<Dbase2Field>& fields = state.input.fields;
  const Handle& handle = *handle_;

  std::string create = "CREATE TABLE " + quoted(name) + " (";
  std::string insert = "INSERT INTO " + quoted(name) + " VALUES (";
  for (std::size_t f = 0; f < fields.size(); ++f) {
    create += (f > 0 ? ", " : "") + quoted(state.names[f].name) + " " + column_type(fields[f]);
    insert += f > 0 ? ", ?" : "?";
  }
  create += ")";
  insert += ")";

  handle.execute("BEGIN IMMEDIATE");
  // Until the commit, whatever ends the write takes the table's changes back.
  struct Transaction {
    const Handle& handle;
    sqlite3_stmt* statement = nullptr;
    bool done = false;
    ~Transaction() {
      sqlite_calls()->finalize(statement);
      if (!done) sqlite_calls()->exec(handle.db, "ROLLBACK", nullptr, nullptr, nullptr);
    }
  } transaction{handle};

  handle.execute("DROP TABLE IF EXISTS " + quoted(name));
  // A table without fields cannot be made: it keeps no column and no row.
  Written written;
  if (fields.empty()) {
    written.deleted = conversion.read_live_records([](std::span<const std::uint8_t>) {});
    handle.execute("CREATE TABLE " + quoted(name) + " (_)");
  } else {
    handle.execute(create);
    if (const int result =
            sqlite_calls()->prepare_v2(handle.db, insert.c_str(), -1, &transaction.statement, nullptr);
        result != SQLITE_OK) {
      handle.fail(result, ErrorSite::WRITE_OUTPUT);
    }
    sqlite3_stmt* const statement = transaction.statement;
    const std::vector<FieldSlice> slices = field_slices(fields, state.records.length);
    std::vector<std::string> values(fields.size());
    std::size_t records = 0;
    written.deleted = conversion.read_live_records([&](std::span<const std::uint8_t> record) {
      for (std::size_t f = 0; f < fields.size(); ++f) {
        std::string& value = values[f];
        value.clear();
        const ValueKind kind =
            append_value(fields[f], record.subspan(slices[f].offset, slices[f].length), value);
        const int column = static_cast<int>(f + 1);
        switch (kind) {
          case ValueKind::EMPTY:
            sqlite_calls()->bind_null(statement, column);
            break;
          case ValueKind::LOGICAL:
            sqlite_calls()->bind_int(statement, column, value == "T" ? 1 : 0);
            break;
          case ValueKind::NOT_A_NUMBER:
            ++written.not_numbers;
            [[fallthrough]];
          default:
            // Numbers as their text: the column's type makes them INTEGER
            // or REAL.
            sqlite_calls()->bind_text(statement, column, value.data(), static_cast<int>(value.size()),
                                      SQLITE_STATIC);
            break;
        }
      }
      if (const int result = sqlite_calls()->step(statement); result != SQLITE_DONE) {
        handle.fail(result, ErrorSite::WRITE_OUTPUT);
      }
      sqlite_calls()->reset(statement);
      if (++records % BREAK_CHECK_RECORDS == 0) check_break();
    });
  }
  check_break();
  handle.execute("COMMIT", ErrorSite::FINISH_OUTPUT);
  transaction.done = true;
  return written;
}

}  // namespace upgrade::engine
