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

// One message a line, beside its key.
// clang-format off
const MessageTable ENGLISH_MESSAGES = {
    "Convert CP/M dBase2 file to PC dBase III format   ",  // MSG_TITLE
    UPGRADE_NOTICE,                                        // MSG_NOTICE
    USAGE,                                                 // MSG_USAGE
    "upgrade_en: invalid option: ",                        // MSG_INVALID_OPTION
    "upgrade_en: option needs a directory: ",              // MSG_OPTION_NEEDS_DIRECTORY
    SHORT_USAGE,                                           // MSG_SHORT_USAGE
    "Filename of dBase II database  : ",                   // MSG_PROMPT
    "   ....cannot find dBase II data file!!",             // MSG_NOT_FOUND
    "dBase II file extension may not be DBF ",             // MSG_DBF_REFUSED_1
    "              .",                                     // MSG_DBF_REFUSED_2
    "Please rename and try conversion again!",             // MSG_DBF_REFUSED_3
    "   ....cannot create PC file !    !",                 // MSG_CANNOT_CREATE
    "   ....incomplete dBase II file header!",             // MSG_HEADER_INCOMPLETE
    "   ....not a dBase II data file!",                    // MSG_NOT_DBASE2
    "   ....target directory not found!",                  // MSG_NO_TARGET_DIRECTORY
    "   ....PC file already written in this run!",         // MSG_WRITTEN_TWICE
    "Last modification:               ",                   // MSG_LAST_UPDATE
    "Number of records:               ",                   // MSG_RECORD_COUNT
    "Record length                    ",                   // MSG_RECORD_LENGTH
    " Bytes",                                              // MSG_BYTES
    "   ....record length does not fit the fields, used: ",  // MSG_LENGTH_USED
    "   ....more records than the header counts, converted: ",  // MSG_MORE_RECORDS
    "   ....the file ends early, whole records converted: ",  // MSG_FILE_ENDS
    "   ....record flags other than ' ' and '*', written as ' ': ",  // MSG_FLAGS_MENDED
    "Fields a record  contains",                           // MSG_FIELDS_TITLE
    "Name      Type Size       ",                          // MSG_FIELD_HEADING
    "Size of dBase III header  :      ",                   // MSG_HEADER_SIZE
    " => ",                                                // MSG_JOIN
    " converted ! ",                                       // MSG_CONVERTED
    "Files converted: ",                                   // MSG_SUMMARY_CONVERTED
    ", refused: ",                                         // MSG_SUMMARY_REFUSED
};
// clang-format on

}  // namespace upgrade::console
