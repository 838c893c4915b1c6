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
  MessageText title;
  MessageText notice;
  MessageText usage;  // the answer to --help, lines ending in LF
  // A wrong command line, on standard error: the complaint (the option
  // follows it), then the short usage, lines ending in LF.
  MessageText invalid_option;
  MessageText option_needs_directory;
  MessageText short_usage;
  MessageText prompt;
  MessageText not_found;
  MessageText dbf_refused_1;
  MessageText dbf_refused_2;
  MessageText dbf_refused_3;
  MessageText cannot_create;
  MessageText header_incomplete;
  MessageText not_dbase2;
  MessageText no_target_directory;
  MessageText written_twice;
  MessageText last_update;
  MessageText record_count;
  MessageText record_length;
  MessageText bytes;
  // Below the record length: how the output's records depart from the
  // header's words, each followed by a number.
  MessageText length_used;   // the record length used
  MessageText more_records;  // the count written, above the header's
  MessageText file_ends;     // the count written, the whole records the file holds
  MessageText flags_mended;  // how many flag bytes were written as ' '
  MessageText fields_title;
  MessageText field_heading;
  MessageText header_size;
  MessageText join;
  MessageText converted;
  // The line after a run of several names: the two counts follow each.
  MessageText summary_converted;
  MessageText summary_refused;
};

extern const Messages GERMAN_MESSAGES;
extern const Messages ENGLISH_MESSAGES;

// The catalogue of the language this program is built with, chosen once per
// program (console/language_LANGUAGE.cc), which main.cc hands on.
const Messages& program_messages();

}  // namespace upgrade::console
