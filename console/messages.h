// The message catalogue: every text that depends on the language, one named
// member per message.
#pragma once

#include <string_view>

namespace upgrade::console {

// One text of a catalogue, in code page 437. It is made from a text only and
// has no default, so that a catalogue whose designated initializers leave a
// message out does not compile.
struct MessageText : std::string_view {
  constexpr MessageText(const char* text) : std::string_view(text) {}
};

// One language's texts. Each catalogue names every member, in this order.
struct Messages {
  MessageText MSG_TITLE;
  MessageText MSG_NOTICE;
  MessageText MSG_USAGE;  // the answer to --help, lines ending in LF
  // A wrong command line, on standard error: the complaint (the option
  // follows it), then the short usage, lines ending in LF.
  MessageText MSG_INVALID_OPTION;
  MessageText MSG_OPTION_NEEDS_DIRECTORY;
  MessageText MSG_SHORT_USAGE;
  MessageText MSG_PROMPT;
  MessageText MSG_NOT_FOUND;
  MessageText MSG_DBF_REFUSED_1;
  MessageText MSG_DBF_REFUSED_2;
  MessageText MSG_DBF_REFUSED_3;
  MessageText MSG_DBF_ELSEWHERE;  // the DBF-name refusal's last line: -t DIR
  MessageText MSG_CANNOT_CREATE;
  MessageText MSG_HEADER_INCOMPLETE;
  MessageText MSG_NOT_DBASE2;
  MessageText MSG_NO_TARGET_DIRECTORY;
  MessageText MSG_WRITTEN_TWICE;
  MessageText MSG_ORIGINAL_KEPT;
  MessageText MSG_LAST_UPDATE;
  MessageText MSG_RECORD_COUNT;
  MessageText MSG_RECORD_LENGTH;
  MessageText MSG_BYTES;
  // Below the record length: how the output's records depart from the
  // header's words, each followed by a number.
  MessageText MSG_LENGTH_USED;   // the record length used
  MessageText MSG_MORE_RECORDS;  // the count written, above the header's
  MessageText MSG_FILE_ENDS;     // the count written, the whole records the file holds
  // The count written, an end mark among the counted records; how many bytes
  // after the counted records, no end mark behind them, were left out.
  MessageText MSG_EARLY_END_MARK;
  MessageText MSG_BYTES_LEFT;
  MessageText MSG_FLAGS_MENDED;  // how many flag bytes were written as ' '
  // A field name that dBase III does not take, written otherwise: "OLD ->
  // NEW" follows it.
  MessageText MSG_FIELD_RENAMED;
  // --sqlite: how many values of N fields were no numbers, kept as text.
  MessageText MSG_NOT_NUMBERS;
  // --sqlite: the database is none, or cannot be opened or created.
  MessageText MSG_NOT_SQLITE;
  MessageText MSG_CANNOT_OPEN_SQLITE;
  // A wrong command line, on standard error, the option following each:
  // --sqlite in a build without SQLite, --sqlite without its file, and
  // --csv with --sqlite.
  MessageText MSG_NO_SQLITE;
  MessageText MSG_OPTION_NEEDS_FILE;
  MessageText MSG_CSV_OR_SQLITE;
  MessageText MSG_FIELDS_TITLE;
  MessageText MSG_FIELD_HEADING;
  MessageText MSG_HEADER_SIZE;
  MessageText MSG_JOIN;
  MessageText MSG_CONVERTED;
  // The line after a run of several names: the two counts follow each.
  MessageText MSG_SUMMARY_CONVERTED;
  MessageText MSG_SUMMARY_REFUSED;
  // Below the flags mended: how many of the records converted are marked
  // deleted, the number following.
  MessageText MSG_DELETED;
  // After a refused name from the command line, which comes first.
  MessageText MSG_NOT_CONVERTED;
  // A dry run (-n): the closing line's end, and the summary's first count
  // (MSG_SUMMARY_REFUSED the second).
  MessageText MSG_CHECKED;
  MessageText MSG_SUMMARY_CHECKED;
};

extern const Messages GERMAN_MESSAGES;
extern const Messages ENGLISH_MESSAGES;

// The catalogue of the language this program is built with, chosen once per
// program (console/language_LANGUAGE.cc), which main.cc hands on.
const Messages& program_messages();

}  // namespace upgrade::console
