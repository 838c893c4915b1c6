// English texts, plain ASCII.
#include "console/messages.h"
#include "console/version.h"

namespace upgrade::console {

// The answer to --help.
constexpr char USAGE[] =
    "Usage: upgrade_en [-qn] [-t DIR] [--csv | --sqlite=DB] [FILE]...\n"
    "       upgrade_en --help | --version\n"
    "\n"
    "Converts each dBase II data file FILE, in the order given, into a dBase III\n"
    "data file named with the extension DBF (an existing one is overwritten):\n"
    "beside it, or with -t DIR (--target-directory=DIR) in the directory DIR,\n"
    "which must exist. Without FILE the program asks for the name. Without -t a\n"
    "FILE whose extension is DBF is refused: give -t, or rename it first. A run\n"
    "never overwrites an output it has written itself. A file named like an\n"
    "option is given as ./--help or after --.\n"
    "\n"
    "  -q, --quiet    show only refusals, notices and the count line\n"
    "  -n, --dry-run  read and check each FILE as a run does, write nothing\n"
    "\n"
    "--csv writes the records as CSV instead, named with the extension CSV:\n"
    "UTF-8, commas, CR LF line ends, the field names on the first line, then one\n"
    "line a record; records marked deleted are left out. --sqlite=DB writes every\n"
    "table of the run into the SQLite database DB instead (created when missing),\n"
    "one table a FILE named as its DBF file would be, its columns typed.\n"
    "\n"
    "Exit status: 0 all converted, 1 one or more refused (the others are\n"
    "converted), 2 a wrong option, 255 Ctrl-C; any other status is the system's\n"
    "error number, reported by a \"Runtime error\" line.\n"
    "\n"
    "Manual page: man upgrade_en\n";

// The short usage after a wrong option.
constexpr char SHORT_USAGE[] =
    "Usage: upgrade_en [-qn] [-t DIR] [--csv | --sqlite=DB] [FILE]...\n"
    "More: upgrade_en --help\n";

// One message a line, each named: a message left out does not compile.
// clang-format off
const Messages ENGLISH_MESSAGES = {
    .MSG_TITLE = "Convert CP/M dBase2 file to PC dBase III format   ",
    .MSG_NOTICE = UPGRADE_NOTICE,
    .MSG_USAGE = USAGE,
    .MSG_INVALID_OPTION = "upgrade_en: invalid option: ",
    .MSG_OPTION_NEEDS_DIRECTORY = "upgrade_en: option needs a directory: ",
    .MSG_SHORT_USAGE = SHORT_USAGE,
    .MSG_PROMPT = "Filename of dBase II database  : ",
    .MSG_NOT_FOUND = "   ....cannot find dBase II data file!!",
    .MSG_DBF_REFUSED_1 = "dBase II file extension may not be DBF ",
    .MSG_DBF_REFUSED_2 = "              .",
    .MSG_DBF_REFUSED_3 = "Please rename and try conversion again!",
    .MSG_DBF_ELSEWHERE = "   ....or convert it into another folder: -t DIR",
    .MSG_CANNOT_CREATE = "   ....cannot create PC file !    !",
    .MSG_HEADER_INCOMPLETE = "   ....incomplete dBase II file header!",
    .MSG_NOT_DBASE2 = "   ....not a dBase II data file!",
    .MSG_NO_TARGET_DIRECTORY = "   ....target directory not found!",
    .MSG_WRITTEN_TWICE = "   ....PC file already written in this run!",
    .MSG_ORIGINAL_KEPT = "   ....PC file is a dBase II file, not replaced!",
    .MSG_LAST_UPDATE = "Last modification:               ",
    .MSG_RECORD_COUNT = "Number of records:               ",
    .MSG_RECORD_LENGTH = "Record length                    ",
    .MSG_BYTES = " Bytes",
    .MSG_LENGTH_USED = "   ....record length does not fit the fields, used: ",
    .MSG_MORE_RECORDS = "   ....more records than the header counts, converted: ",
    .MSG_FILE_ENDS = "   ....the file ends early, whole records converted: ",
    .MSG_EARLY_END_MARK = "   ....end mark before the counted records, converted: ",
    .MSG_BYTES_LEFT = "   ....bytes after the records, no end mark, not converted: ",
    .MSG_FLAGS_MENDED = "   ....record flags other than ' ' and '*', written as ' ': ",
    .MSG_FIELD_RENAMED = "   ....field name changed for dBase III: ",
    .MSG_NOT_NUMBERS = "   ....values of N fields that are not numbers, kept as text: ",
    .MSG_NOT_SQLITE = "   ....not an SQLite database!",
    .MSG_CANNOT_OPEN_SQLITE = "   ....cannot open the SQLite database!",
    .MSG_NO_SQLITE = "upgrade_en: not in this build (no SQLite): ",
    .MSG_OPTION_NEEDS_FILE = "upgrade_en: option needs a file: ",
    .MSG_CSV_OR_SQLITE = "upgrade_en: --csv or --sqlite, not both: ",
    .MSG_FIELDS_TITLE = "Fields a record  contains",
    .MSG_FIELD_HEADING = "Name      Type Size       ",
    .MSG_HEADER_SIZE = "Size of dBase III header  :      ",
    .MSG_JOIN = " => ",
    .MSG_CONVERTED = " converted ! ",
    .MSG_SUMMARY_CONVERTED = "Files converted: ",
    .MSG_SUMMARY_REFUSED = ", refused: ",
    .MSG_DELETED = "   ....records marked deleted ('*'): ",
    .MSG_NOT_CONVERTED = " not converted!",
    .MSG_CHECKED = " checked, nothing written",
    .MSG_SUMMARY_CHECKED = "Files checked: ",
};
// clang-format on

}  // namespace upgrade::console
