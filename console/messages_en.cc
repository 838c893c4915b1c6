// English texts, plain ASCII.
#include "console/messages.h"
#include "console/version.h"

namespace upgrade::console {

// The answer to --help.
constexpr char USAGE[] =
    "Usage: upgrade_en [-t DIR] [FILE]...\n"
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
    "Exit status: 0 all converted, 1 one or more refused (the others are\n"
    "converted), 2 a wrong option, 255 Ctrl-C; any other status is the system's\n"
    "error number, reported by a \"Runtime error\" line.\n"
    "\n"
    "Manual page: man upgrade_en\n";

// The short usage after a wrong option.
constexpr char SHORT_USAGE[] =
    "Usage: upgrade_en [-t DIR] [FILE]...\n"
    "More: upgrade_en --help\n";

// One message a line, each named: a message left out does not compile.
// clang-format off
const Messages ENGLISH_MESSAGES = {
    .title = "Convert CP/M dBase2 file to PC dBase III format   ",
    .notice = UPGRADE_NOTICE,
    .usage = USAGE,
    .invalid_option = "upgrade_en: invalid option: ",
    .option_needs_directory = "upgrade_en: option needs a directory: ",
    .short_usage = SHORT_USAGE,
    .prompt = "Filename of dBase II database  : ",
    .not_found = "   ....cannot find dBase II data file!!",
    .dbf_refused_1 = "dBase II file extension may not be DBF ",
    .dbf_refused_2 = "              .",
    .dbf_refused_3 = "Please rename and try conversion again!",
    .cannot_create = "   ....cannot create PC file !    !",
    .header_incomplete = "   ....incomplete dBase II file header!",
    .not_dbase2 = "   ....not a dBase II data file!",
    .no_target_directory = "   ....target directory not found!",
    .written_twice = "   ....PC file already written in this run!",
    .last_update = "Last modification:               ",
    .record_count = "Number of records:               ",
    .record_length = "Record length                    ",
    .bytes = " Bytes",
    .length_used = "   ....record length does not fit the fields, used: ",
    .more_records = "   ....more records than the header counts, converted: ",
    .file_ends = "   ....the file ends early, whole records converted: ",
    .flags_mended = "   ....record flags other than ' ' and '*', written as ' ': ",
    .fields_title = "Fields a record  contains",
    .field_heading = "Name      Type Size       ",
    .header_size = "Size of dBase III header  :      ",
    .join = " => ",
    .converted = " converted ! ",
    .summary_converted = "Files converted: ",
    .summary_refused = ", refused: ",
};
// clang-format on

}  // namespace upgrade::console
