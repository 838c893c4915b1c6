/*
 * Checks the English and German message tables against unintended changes of wording, width and
 * encoding. Both tables are objects of one struct type, so a text is named by a pointer to member
 * and the same pointer reads it from either table. A list of the members guards completeness and
 * drives the ASCII check, a second list holds the lengths on which both languages must agree, and
 * a table inside one test holds the expected words. German is compared in two ways: converted to
 * UTF-8, and as raw code page bytes. The tests share constant data only, so they can run in any
 * order.
 */
#include "console/messages.h"

#include <gtest/gtest.h>

#include "tests/message_texts.h"
#include "text/cp437.h"

namespace upgrade::console {
namespace {

using testing::Message;

// Every member of the catalogue; the size check below fails when one is
// added to Messages and not here.
constexpr Message EVERY_MESSAGE[] = {
    &Messages::MSG_TITLE,
    &Messages::MSG_NOTICE,
    &Messages::MSG_USAGE,
    &Messages::MSG_INVALID_OPTION,
    &Messages::MSG_OPTION_NEEDS_DIRECTORY,
    &Messages::MSG_SHORT_USAGE,
    &Messages::MSG_PROMPT,
    &Messages::MSG_NOT_FOUND,
    &Messages::MSG_DBF_REFUSED_1,
    &Messages::MSG_DBF_REFUSED_2,
    &Messages::MSG_DBF_REFUSED_3,
    &Messages::MSG_DBF_ELSEWHERE,
    &Messages::MSG_CANNOT_CREATE,
    &Messages::MSG_HEADER_INCOMPLETE,
    &Messages::MSG_NOT_DBASE2,
    &Messages::MSG_NO_TARGET_DIRECTORY,
    &Messages::MSG_WRITTEN_TWICE,
    &Messages::MSG_ORIGINAL_KEPT,
    &Messages::MSG_LAST_UPDATE,
    &Messages::MSG_RECORD_COUNT,
    &Messages::MSG_RECORD_LENGTH,
    &Messages::MSG_BYTES,
    &Messages::MSG_LENGTH_USED,
    &Messages::MSG_MORE_RECORDS,
    &Messages::MSG_FILE_ENDS,
    &Messages::MSG_EARLY_END_MARK,
    &Messages::MSG_BYTES_LEFT,
    &Messages::MSG_FLAGS_MENDED,
    &Messages::MSG_FIELD_RENAMED,
    &Messages::MSG_NOT_NUMBERS,
    &Messages::MSG_NOT_SQLITE,
    &Messages::MSG_CANNOT_OPEN_SQLITE,
    &Messages::MSG_NO_SQLITE,
    &Messages::MSG_OPTION_NEEDS_FILE,
    &Messages::MSG_CSV_OR_SQLITE,
    &Messages::MSG_FIELDS_TITLE,
    &Messages::MSG_FIELD_HEADING,
    &Messages::MSG_HEADER_SIZE,
    &Messages::MSG_JOIN,
    &Messages::MSG_CONVERTED,
    &Messages::MSG_SUMMARY_CONVERTED,
    &Messages::MSG_SUMMARY_REFUSED,
    &Messages::MSG_DELETED,
    &Messages::MSG_NOT_CONVERTED,
    &Messages::MSG_CHECKED,
    &Messages::MSG_SUMMARY_CHECKED,
};
// Dividing the struct's size by the size of one text gives its member count, which works only
// while Messages holds nothing but MessageText members. With the 46 entries above, a 47th member
// in Messages stops the build until it is listed here too. A member of another type would upset
// the sum as well.
static_assert(sizeof(Messages) == std::size(EVERY_MESSAGE) * sizeof(MessageText));

// Lengths every text must have, in both languages; the notice is free.
constexpr std::pair<Message, std::size_t> LENGTHS[] = {
    {&Messages::MSG_TITLE, 50},         {&Messages::MSG_PROMPT, 33},
    {&Messages::MSG_NOT_FOUND, 39},     {&Messages::MSG_DBF_REFUSED_1, 39},
    {&Messages::MSG_DBF_REFUSED_2, 15}, {&Messages::MSG_DBF_REFUSED_3, 39},
    {&Messages::MSG_CANNOT_CREATE, 35}, {&Messages::MSG_HEADER_INCOMPLETE, 39},
    {&Messages::MSG_LAST_UPDATE, 33},   {&Messages::MSG_RECORD_COUNT, 33},
    {&Messages::MSG_RECORD_LENGTH, 33}, {&Messages::MSG_BYTES, 6},
    {&Messages::MSG_FIELDS_TITLE, 25},  {&Messages::MSG_FIELD_HEADING, 26},
    {&Messages::MSG_HEADER_SIZE, 33},   {&Messages::MSG_JOIN, 4},
    {&Messages::MSG_CONVERTED, 13},
};

// Every text word for word, as the screen shows it (German in UTF-8 here,
// code page 437 in the table). The other tests take their texts from the
// tables; this one catches a changed word.
TEST(Messages, EveryTextWordForWord) {
  // MSG_NOTICE, MSG_USAGE and MSG_SHORT_USAGE have no row here; tests further down look at them.
  // No size check ties this table to Messages, so a new text needs its row added by hand.
  struct Case {
    Message id;
    const char* english;
    const char* german;
  } cases[] = {
      {&Messages::MSG_TITLE, "Convert CP/M dBase2 file to PC dBase III format   ",
       "dBase-II-Datenbank in dBase-III-Format umschreiben"},
      {&Messages::MSG_PROMPT, "Filename of dBase II database  : ", "Filename der dBaseII-Datenbank : "},
      {&Messages::MSG_NOT_FOUND, "   ....cannot find dBase II data file!!",
       "   ....kann dBaseII-File nicht finden !"},
      {&Messages::MSG_DBF_REFUSED_1, "dBase II file extension may not be DBF ",
       "Die File-Extension des db2-Namens darf "},
      {&Messages::MSG_DBF_REFUSED_2, "              .", "nicht DBF sein."},
      {&Messages::MSG_DBF_REFUSED_3, "Please rename and try conversion again!",
       "Bitte umbenennen und nochmal versuchen!"},
      {&Messages::MSG_CANNOT_CREATE, "   ....cannot create PC file !    !",
       "   ....kann PC-File nicht anlegen !"},
      {&Messages::MSG_HEADER_INCOMPLETE, "   ....incomplete dBase II file header!",
       "   ....unvollständiger dBaseII-Header !"},
      {&Messages::MSG_NOT_DBASE2, "   ....not a dBase II data file!", "   ....keine dBaseII-Datendatei !"},
      {&Messages::MSG_LAST_UPDATE, "Last modification:               ", "Letzte Änderung:                 "},
      {&Messages::MSG_RECORD_COUNT, "Number of records:               ", "Anzahl Datensätze:               "},
      {&Messages::MSG_RECORD_LENGTH, "Record length                    ",
       "Länge eines Datensatzes:         "},
      {&Messages::MSG_BYTES, " Bytes", " Bytes"},
      {&Messages::MSG_LENGTH_USED, "   ....record length does not fit the fields, used: ",
       "   ....Satzlänge passt nicht zu den Feldern, verwendet: "},
      {&Messages::MSG_MORE_RECORDS, "   ....more records than the header counts, converted: ",
       "   ....mehr Datensätze als im Header gezählt, convertiert: "},
      {&Messages::MSG_FILE_ENDS, "   ....the file ends early, whole records converted: ",
       "   ....Datei endet vorzeitig, ganze Datensätze convertiert: "},
      {&Messages::MSG_FLAGS_MENDED, "   ....record flags other than ' ' and '*', written as ' ': ",
       "   ....Satzkennungen außer ' ' und '*' als ' ' geschrieben: "},
      {&Messages::MSG_FIELD_RENAMED,
       "   ....field name changed for dBase III: ", "   ....Feldname für dBase III geändert: "},
      {&Messages::MSG_NOT_NUMBERS, "   ....values of N fields that are not numbers, kept as text: ",
       "   ....Werte von N-Feldern, die keine Zahlen sind, als Text behalten: "},
      {&Messages::MSG_NOT_SQLITE, "   ....not an SQLite database!", "   ....keine SQLite-Datenbank!"},
      {&Messages::MSG_CANNOT_OPEN_SQLITE, "   ....cannot open the SQLite database!",
       "   ....SQLite-Datenbank lässt sich nicht öffnen!"},
      {&Messages::MSG_NO_SQLITE, "upgrade_en: not in this build (no SQLite): ",
       "upgrade_de: in diesem Build nicht enthalten (kein SQLite): "},
      {&Messages::MSG_OPTION_NEEDS_FILE,
       "upgrade_en: option needs a file: ", "upgrade_de: Option verlangt eine Datei: "},
      {&Messages::MSG_CSV_OR_SQLITE,
       "upgrade_en: --csv or --sqlite, not both: ", "upgrade_de: --csv oder --sqlite, nicht beide: "},
      {&Messages::MSG_FIELDS_TITLE, "Fields a record  contains", "Felder eines Datensatzes:"},
      {&Messages::MSG_FIELD_HEADING, "Name      Type Size       ", "Name       Typ Größe      "},
      {&Messages::MSG_HEADER_SIZE, "Size of dBase III header  :      ", "Größe des dBase-III-Headers:     "},
      {&Messages::MSG_JOIN, " => ", " in "},
      {&Messages::MSG_CONVERTED, " converted ! ", " convertiert!"},
      {&Messages::MSG_NO_TARGET_DIRECTORY, "   ....target directory not found!",
       "   ....Zielverzeichnis nicht gefunden !"},
      {&Messages::MSG_WRITTEN_TWICE, "   ....PC file already written in this run!",
       "   ....PC-File in diesem Lauf schon angelegt !"},
      {&Messages::MSG_ORIGINAL_KEPT, "   ....PC file is a dBase II file, not replaced!",
       "   ....PC-File ist eine dBase-II-Datei, nicht ersetzt !"},
      {&Messages::MSG_EARLY_END_MARK, "   ....end mark before the counted records, converted: ",
       "   ....Endemarke vor den gezählten Datensätzen, convertiert: "},
      {&Messages::MSG_BYTES_LEFT, "   ....bytes after the records, no end mark, not converted: ",
       "   ....Bytes nach den Datensätzen ohne Endemarke, nicht convertiert: "},
      {&Messages::MSG_SUMMARY_CONVERTED, "Files converted: ", "Dateien convertiert: "},
      {&Messages::MSG_SUMMARY_REFUSED, ", refused: ", ", abgelehnt: "},
      {&Messages::MSG_DBF_ELSEWHERE, "   ....or convert it into another folder: -t DIR",
       "   ....oder in einen anderen Ordner convertieren: -t DIR"},
      {&Messages::MSG_DELETED,
       "   ....records marked deleted ('*'): ", "   ....als gelöscht markierte Datensätze ('*'): "},
      {&Messages::MSG_NOT_CONVERTED, " not converted!", " nicht convertiert!"},
      {&Messages::MSG_CHECKED, " checked, nothing written", " geprüft, nichts geschrieben"},
      {&Messages::MSG_SUMMARY_CHECKED, "Files checked: ", "Dateien geprüft: "},
      {&Messages::MSG_INVALID_OPTION, "upgrade_en: invalid option: ", "upgrade_de: ungültige Option: "},
      {&Messages::MSG_OPTION_NEEDS_DIRECTORY,
       "upgrade_en: option needs a directory: ", "upgrade_de: Option verlangt ein Verzeichnis: "},
  };
  for (const Case& c : cases) {
    // The member access c.id binds tighter than .*, so no parentheses are needed. English is
    // compared without conversion because its texts are pure ASCII, which
    // GermanTextsAreCodePage437 checks.
    EXPECT_EQ(ENGLISH_MESSAGES.*c.id, c.english) << c.english;
    // The conversion turns one code page byte into one or more UTF-8 bytes: 0x8E in "Letzte
    // Änderung:" becomes the two bytes of "Ä". A failure prints the English text here too, so that
    // the row can be found by it.
    EXPECT_EQ(text::cp437_to_utf8(GERMAN_MESSAGES.*c.id), c.german) << c.english;
  }
}

// The answer to --help begins with the synopsis and names the manual page.
TEST(Messages, UsageNamesTheProgramAndItsPage) {
  const std::string_view english = ENGLISH_MESSAGES.MSG_USAGE, german = GERMAN_MESSAGES.MSG_USAGE;
  // Only the beginning and a few phrases of the long usage are fixed, so the explanations between
  // them can be reworded without touching this test. The synopsis must match up to its line end.
  EXPECT_TRUE(english.starts_with("Usage: upgrade_en [-qn] [-t DIR] [--csv | --sqlite=DB] [FILE]...\n"))
      << english;
  EXPECT_NE(english.find("--target-directory=DIR"), std::string_view::npos);
  EXPECT_NE(english.find("man upgrade_en"), std::string_view::npos);
  // A file name that begins with a dash would be read as an option; with "./" in front it no
  // longer begins with one.
  EXPECT_NE(english.find("./--help"), std::string_view::npos);
  EXPECT_NE(english.find("--csv writes the records as CSV"), std::string_view::npos);
  EXPECT_TRUE(
      german.starts_with("Aufruf: upgrade_de [-qn] [-t VERZEICHNIS] [--csv | --sqlite=DB] [DATEI]...\n"))
      << german;
  // The search stops at the equals sign because the placeholder after it is a translated word.
  // German is searched as code page bytes, which works without conversion since the phrases looked
  // for are ASCII.
  EXPECT_NE(german.find("--target-directory="), std::string_view::npos);
  // After a wrong option: the synopsis, and where to read more.
  EXPECT_EQ(ENGLISH_MESSAGES.MSG_SHORT_USAGE,
            "Usage: upgrade_en [-qn] [-t DIR] [--csv | --sqlite=DB] [FILE]...\nMore: upgrade_en --help\n");
  // The short usage is compared whole, unlike the long one, so its synopsis must be changed
  // together with the prefix checked above.
  EXPECT_EQ(GERMAN_MESSAGES.MSG_SHORT_USAGE,
            "Aufruf: upgrade_de [-qn] [-t VERZEICHNIS] [--csv | --sqlite=DB] [DATEI]...\n"
            "Mehr: upgrade_de --help\n");
  EXPECT_NE(german.find("man upgrade_de"), std::string_view::npos);
  EXPECT_NE(german.find("./--help"), std::string_view::npos);
}

// Code page 437 uses one byte for a character, so size() is also the width on the screen.
// MSG_LAST_UPDATE in German is 16 characters and 17 spaces, 33 in all; stored as UTF-8 it would
// count 34 and fail.
TEST(Messages, EveryTextHasItsLengthInBothLanguages) {
  for (const Messages* messages : {&GERMAN_MESSAGES, &ENGLISH_MESSAGES}) {
    // Texts that are not in LENGTHS may differ between the languages: MSG_NOT_DBASE2 has 32
    // characters in English and 33 in German.
    for (const auto& [id, length] : LENGTHS)
      EXPECT_EQ((messages->*id).size(), length) << ENGLISH_MESSAGES.*id;
  }
}

TEST(Messages, NoticeIsOneShortLineTheSameInBoth) {
  EXPECT_EQ(GERMAN_MESSAGES.MSG_NOTICE, ENGLISH_MESSAGES.MSG_NOTICE);
  // On a row of 80 columns, a text of 80 characters would already move the cursor to the next row,
  // and the line end after it would leave an empty row. 79 is the longest that avoids this.
  EXPECT_LE(ENGLISH_MESSAGES.MSG_NOTICE.size(), 79u);
  EXPECT_NE(ENGLISH_MESSAGES.MSG_NOTICE.find("2026"), std::string_view::npos);
}

// These comparisons use the stored bytes directly, so a wrong byte in the table cannot be hidden
// by a matching error in cp437_to_utf8.
TEST(Messages, GermanTextsAreCodePage437) {
  EXPECT_EQ(GERMAN_MESSAGES.MSG_LAST_UPDATE.substr(0, 16),
            "Letzte \x8E"
            "nderung:");
  // The literal has to be split after \xE1: a hex escape takes in every hex digit that follows,
  // and the "e" of "Größe" is one.
  EXPECT_EQ(GERMAN_MESSAGES.MSG_FIELD_HEADING,
            "Name       Typ Gr\x94\xE1"
            "e      ");
  EXPECT_EQ(GERMAN_MESSAGES.MSG_HEADER_INCOMPLETE, "   ....unvollst\x84ndiger dBaseII-Header !");
  EXPECT_EQ(GERMAN_MESSAGES.MSG_NOT_DBASE2, "   ....keine dBaseII-Datendatei !");
  EXPECT_EQ(ENGLISH_MESSAGES.MSG_NOT_DBASE2, "   ....not a dBase II data file!");
  for (const Message message : EVERY_MESSAGE) {
    const std::string_view text = ENGLISH_MESSAGES.*message;
    // Where char is signed, a byte such as 0x8E is negative and would pass as less than 0x80; the
    // cast makes it 142, which fails.
    for (char c : text) EXPECT_LT(static_cast<unsigned char>(c), 0x80) << text;
  }
}

// Odd blanks here are part of the fixed widths, so tidying them breaks the layout. The 14 spaces
// and the full stop make 15 characters, as many as the German "nicht DBF sein.".
TEST(Messages, SpacingThatCarriesTheLayout) {
  EXPECT_EQ(ENGLISH_MESSAGES.MSG_DBF_REFUSED_2, std::string(14, ' ') + ".");
  // The double space brings this title to 25 characters, the length of "Felder eines
  // Datensatzes:".
  EXPECT_EQ(ENGLISH_MESSAGES.MSG_FIELDS_TITLE, "Fields a record  contains");
  EXPECT_EQ(ENGLISH_MESSAGES.MSG_CANNOT_CREATE, "   ....cannot create PC file !    !");
  // The blank at the end counts: with it the text has 13 characters, like " convertiert!".
  EXPECT_EQ(ENGLISH_MESSAGES.MSG_CONVERTED, " converted ! ");
  EXPECT_EQ(GERMAN_MESSAGES.MSG_PROMPT.back(), ' ');
  // The prompt has 33 characters, so index 31 is the last but one: the colon, then one blank
  // before the typed answer.
  EXPECT_EQ(GERMAN_MESSAGES.MSG_PROMPT[31], ':');
}

}  // namespace
}  // namespace upgrade::console
