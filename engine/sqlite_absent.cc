// The SQLite export of a build without SQLite: the driver refuses --sqlite
// before anything is opened, so nothing here is reached.
#include <cerrno>

#include "engine/run_time_error.h"
#include "engine/sqlite_export.h"

namespace upgrade::engine {

struct SqliteDatabase::Handle {};

bool sqlite_in_build() { return false; }

SqliteDatabase::SqliteDatabase() = default;
SqliteDatabase::~SqliteDatabase() = default;

SqliteDatabase::Opened SqliteDatabase::open(const std::string& /*path*/) { return Opened::CANNOT_OPEN; }

SqliteDatabase::Written SqliteDatabase::write_table(const std::string& /*name*/, Conversion& /*conversion*/,
                                                    const std::function<void()>& /*check_break*/) {
  throw RunTimeError{ENOSYS, ErrorSite::WRITE_OUTPUT};
}

}  // namespace upgrade::engine
