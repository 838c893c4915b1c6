// The message catalogue: every text that depends on the language.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

namespace upgrade::console {

enum MessageId : std::size_t {
  MSG_TITLE,
  MSG_NOTICE,
  MSG_USAGE,  // the answer to --help, lines ending in LF
  // A wrong command line, on standard error: the complaint (the option
  // follows it), then the short usage, lines ending in LF.
  MSG_INVALID_OPTION,
  MSG_OPTION_NEEDS_DIRECTORY,
  MSG_SHORT_USAGE,
  MSG_PROMPT,
  MSG_NOT_FOUND,
  MSG_DBF_REFUSED_1,
  MSG_DBF_REFUSED_2,
  MSG_DBF_REFUSED_3,
  MSG_CANNOT_CREATE,
  MSG_HEADER_INCOMPLETE,
  MSG_NOT_DBASE2,
  MSG_NO_TARGET_DIRECTORY,
  MSG_WRITTEN_TWICE,
  MSG_LAST_UPDATE,
  MSG_RECORD_COUNT,
  MSG_RECORD_LENGTH,
  MSG_BYTES,
  // Below the record length: how the output's records depart from the
  // header's words, each followed by a number.
  MSG_LENGTH_USED,   // the record length used
  MSG_MORE_RECORDS,  // the count written, above the header's
  MSG_FILE_ENDS,     // the count written, the whole records the file holds
  MSG_FLAGS_MENDED,  // how many flag bytes were written as ' '
  MSG_FIELDS_TITLE,
  MSG_FIELD_HEADING,
  MSG_HEADER_SIZE,
  MSG_JOIN,
  MSG_CONVERTED,
  // The line after a run of several names: the two counts follow each.
  MSG_SUMMARY_CONVERTED,
  MSG_SUMMARY_REFUSED,
  MESSAGE_COUNT
};

// One language's texts, in code page 437, indexed by MessageId.
using MessageTable = std::array<std::string_view, MESSAGE_COUNT>;

extern const MessageTable GERMAN_MESSAGES;
extern const MessageTable ENGLISH_MESSAGES;

// The text of a message in the language this program was built with.
std::string_view message_text(MessageId id);

}  // namespace upgrade::console
