// English texts, plain ASCII.
#include "console/messages.h"
#include "console/version.h"

namespace upgrade::console {

// The answer to --help.
constexpr char USAGE[] =
    "Usage: upgrade_en [FILE]...\n"
    "       upgrade_en --help | --version\n"
    "\n"
    "Converts each dBase II data file FILE, in the order given, into a dBase III\n"
    "data file beside it, named with the extension DBF (an existing one is\n"
    "overwritten). Without FILE the program asks for the name. A FILE whose\n"
    "extension is DBF is refused: rename it first, for example to .DB2. A file\n"
    "named --help or --version is converted when given as ./--help or ./--version.\n"
    "\n"
    "Exit status: 0 all converted, 1 one or more refused (the others are\n"
    "converted), 255 Ctrl-C; any other status is the system's error number,\n"
    "reported by a \"Runtime error\" line.\n"
    "\n"
    "Manual page: man upgrade_en\n";

// One message a line, beside its key.
// clang-format off
const MessageTable ENGLISH_MESSAGES = {
    "Convert CP/M dBase2 file to PC dBase III format   ",  // MSG_TITLE
    UPGRADE_NOTICE,                                        // MSG_NOTICE
    USAGE,                                                 // MSG_USAGE
    "Filename of dBase II database  : ",                   // MSG_PROMPT
    "   ....cannot find dBase II data file!!",             // MSG_NOT_FOUND
    "dBase II file extension may not be DBF ",             // MSG_DBF_REFUSED_1
    "              .",                                     // MSG_DBF_REFUSED_2
    "Please rename and try conversion again!",             // MSG_DBF_REFUSED_3
    "   ....cannot create PC file !    !",                 // MSG_CANNOT_CREATE
    "   ....incomplete dBase II file header!",             // MSG_HEADER_INCOMPLETE
    "   ....not a dBase II data file!",                    // MSG_NOT_DBASE2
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
};
// clang-format on

}  // namespace upgrade::console
