// The records into an SQLite database, in place of the dBase III file: one
// table an input, its columns typed by the fields, each table written whole
// or not at all. A build without SQLite has this interface, and says so.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>

#include "engine/conversion.h"

namespace upgrade::engine {

// Whether this build has SQLite (Debian's libsqlite3).
bool sqlite_in_build();

class SqliteDatabase {
 public:
  enum class Opened {
    OK,
    NOT_A_DATABASE,  // the file exists and is no SQLite database
    CANNOT_OPEN,     // it cannot be opened or created
  };
  // What writing one table found.
  struct Written {
    std::size_t deleted = 0;      // records marked deleted, left out
    std::size_t not_numbers = 0;  // values of N fields that are no numbers, kept as text
  };

  SqliteDatabase();
  ~SqliteDatabase();
  SqliteDatabase(const SqliteDatabase&) = delete;
  SqliteDatabase& operator=(const SqliteDatabase&) = delete;

  // Opens the database `path` (the host's bytes), created when missing, and
  // reads its schema, so that a file that is none shows before any table.
  Opened open(const std::string& path);

  // Writes the planned records of `conversion` into the table `name`, in
  // one transaction that replaces a table of that name: the columns are the
  // output's field names; C as TEXT, N as INTEGER (no decimals) or REAL,
  // NULL when blank; L as INTEGER 1 or 0, NULL for '?' or a blank, another
  // byte as TEXT; an N value that is no number as TEXT. `check_break` runs
  // between records now and then: what it throws, and a failure, leave the
  // database as it was (a failure throws RunTimeError).
  Written write_table(const std::string& name, Conversion& conversion,
                      const std::function<void()>& check_break);

 private:
  struct Handle;
  std::unique_ptr<Handle> handle_;
};

}  // namespace upgrade::engine
