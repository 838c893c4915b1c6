#include "console/messages.h"

#include <gtest/gtest.h>

#include "text/cp437.h"

namespace upgrade::console {
namespace {

// Lengths every text must have, in both languages; the notice is free.
constexpr std::pair<MessageId, std::size_t> LENGTHS[] = {
    {MSG_TITLE, 50},         {MSG_PROMPT, 33},        {MSG_NOT_FOUND, 39},     {MSG_DBF_REFUSED_1, 39},
    {MSG_DBF_REFUSED_2, 15}, {MSG_DBF_REFUSED_3, 39}, {MSG_CANNOT_CREATE, 35}, {MSG_HEADER_INCOMPLETE, 39},
    {MSG_LAST_UPDATE, 33},   {MSG_RECORD_COUNT, 33},  {MSG_RECORD_LENGTH, 33}, {MSG_BYTES, 6},
    {MSG_FIELDS_TITLE, 25},  {MSG_FIELD_HEADING, 26}, {MSG_HEADER_SIZE, 33},   {MSG_JOIN, 4},
    {MSG_CONVERTED, 13},
};

// Every text word for word, as the screen shows it (German in UTF-8 here,
// code page 437 in the table). The other tests take their texts from the
// tables; this one catches a changed word.
TEST(Messages, EveryTextWordForWord) {
  struct Case {
    MessageId id;
    const char* english;
    const char* german;
  } cases[] = {
      {MSG_TITLE, "Convert CP/M dBase2 file to PC dBase III format   ",
       "dBase-II-Datenbank in dBase-III-Format umschreiben"},
      {MSG_PROMPT, "Filename of dBase II database  : ", "Filename der dBaseII-Datenbank : "},
      {MSG_NOT_FOUND, "   ....cannot find dBase II data file!!", "   ....kann dBaseII-File nicht finden !"},
      {MSG_DBF_REFUSED_1, "dBase II file extension may not be DBF ",
       "Die File-Extension des db2-Namens darf "},
      {MSG_DBF_REFUSED_2, "              .", "nicht DBF sein."},
      {MSG_DBF_REFUSED_3, "Please rename and try conversion again!",
       "Bitte umbenennen und nochmal versuchen!"},
      {MSG_CANNOT_CREATE, "   ....cannot create PC file !    !", "   ....kann PC-File nicht anlegen !"},
      {MSG_HEADER_INCOMPLETE, "   ....incomplete dBase II file header!",
       "   ....unvollständiger dBaseII-Header !"},
      {MSG_NOT_DBASE2, "   ....not a dBase II data file!", "   ....keine dBaseII-Datendatei !"},
      {MSG_LAST_UPDATE, "Last modification:               ", "Letzte Änderung:                 "},
      {MSG_RECORD_COUNT, "Number of records:               ", "Anzahl Datensätze:               "},
      {MSG_RECORD_LENGTH, "Record length                    ", "Länge eines Datensatzes:         "},
      {MSG_BYTES, " Bytes", " Bytes"},
      {MSG_LENGTH_USED, "   ....record length does not fit the fields, used: ",
       "   ....Satzlänge passt nicht zu den Feldern, verwendet: "},
      {MSG_MORE_RECORDS, "   ....more records than the header counts, converted: ",
       "   ....mehr Datensätze als im Header gezählt, convertiert: "},
      {MSG_FILE_ENDS, "   ....the file ends early, whole records converted: ",
       "   ....Datei endet vorzeitig, ganze Datensätze convertiert: "},
      {MSG_FLAGS_MENDED, "   ....record flags other than ' ' and '*', written as ' ': ",
       "   ....Satzkennungen außer ' ' und '*' als ' ' geschrieben: "},
      {MSG_FIELDS_TITLE, "Fields a record  contains", "Felder eines Datensatzes:"},
      {MSG_FIELD_HEADING, "Name      Type Size       ", "Name       Typ Größe      "},
      {MSG_HEADER_SIZE, "Size of dBase III header  :      ", "Größe des dBase-III-Headers:     "},
      {MSG_JOIN, " => ", " in "},
      {MSG_CONVERTED, " converted ! ", " convertiert!"},
      {MSG_NO_TARGET_DIRECTORY, "   ....target directory not found!",
       "   ....Zielverzeichnis nicht gefunden !"},
      {MSG_WRITTEN_TWICE, "   ....PC file already written in this run!",
       "   ....PC-File in diesem Lauf schon angelegt !"},
      {MSG_SUMMARY_CONVERTED, "Files converted: ", "Dateien convertiert: "},
      {MSG_SUMMARY_REFUSED, ", refused: ", ", abgelehnt: "},
      {MSG_INVALID_OPTION, "upgrade_en: invalid option: ", "upgrade_de: ungültige Option: "},
      {MSG_OPTION_NEEDS_DIRECTORY,
       "upgrade_en: option needs a directory: ", "upgrade_de: Option verlangt ein Verzeichnis: "},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ENGLISH_MESSAGES[c.id], c.english) << c.id;
    EXPECT_EQ(text::cp437_to_utf8(GERMAN_MESSAGES[c.id]), c.german) << c.id;
  }
}

// The answer to --help begins with the synopsis and names the manual page.
TEST(Messages, UsageNamesTheProgramAndItsPage) {
  const std::string_view english = ENGLISH_MESSAGES[MSG_USAGE], german = GERMAN_MESSAGES[MSG_USAGE];
  EXPECT_TRUE(english.starts_with("Usage: upgrade_en [-t DIR] [FILE]...\n")) << english;
  EXPECT_NE(english.find("--target-directory=DIR"), std::string_view::npos);
  EXPECT_NE(english.find("man upgrade_en"), std::string_view::npos);
  EXPECT_NE(english.find("./--help"), std::string_view::npos);
  EXPECT_TRUE(german.starts_with("Aufruf: upgrade_de [-t VERZEICHNIS] [DATEI]...\n")) << german;
  EXPECT_NE(german.find("--target-directory="), std::string_view::npos);
  // After a wrong option: the synopsis, and where to read more.
  EXPECT_EQ(ENGLISH_MESSAGES[MSG_SHORT_USAGE],
            "Usage: upgrade_en [-t DIR] [FILE]...\nMore: upgrade_en --help\n");
  EXPECT_EQ(GERMAN_MESSAGES[MSG_SHORT_USAGE],
            "Aufruf: upgrade_de [-t VERZEICHNIS] [DATEI]...\nMehr: upgrade_de --help\n");
  EXPECT_NE(german.find("man upgrade_de"), std::string_view::npos);
  EXPECT_NE(german.find("./--help"), std::string_view::npos);
}

TEST(Messages, EveryTextHasItsLengthInBothLanguages) {
  for (const MessageTable* table : {&GERMAN_MESSAGES, &ENGLISH_MESSAGES}) {
    for (const auto& [id, length] : LENGTHS) EXPECT_EQ((*table)[id].size(), length) << id;
  }
}

TEST(Messages, NoticeIsOneShortLineTheSameInBoth) {
  EXPECT_EQ(GERMAN_MESSAGES[MSG_NOTICE], ENGLISH_MESSAGES[MSG_NOTICE]);
  EXPECT_LE(ENGLISH_MESSAGES[MSG_NOTICE].size(), 79u);
  EXPECT_NE(ENGLISH_MESSAGES[MSG_NOTICE].find("2026"), std::string_view::npos);
}

TEST(Messages, GermanTextsAreCodePage437) {
  EXPECT_EQ(GERMAN_MESSAGES[MSG_LAST_UPDATE].substr(0, 16),
            "Letzte \x8E"
            "nderung:");
  EXPECT_EQ(GERMAN_MESSAGES[MSG_FIELD_HEADING],
            "Name       Typ Gr\x94\xE1"
            "e      ");
  EXPECT_EQ(GERMAN_MESSAGES[MSG_HEADER_INCOMPLETE], "   ....unvollst\x84ndiger dBaseII-Header !");
  EXPECT_EQ(GERMAN_MESSAGES[MSG_NOT_DBASE2], "   ....keine dBaseII-Datendatei !");
  EXPECT_EQ(ENGLISH_MESSAGES[MSG_NOT_DBASE2], "   ....not a dBase II data file!");
  for (const auto& text : ENGLISH_MESSAGES) {
    for (char c : text) EXPECT_LT(static_cast<unsigned char>(c), 0x80) << text;
  }
}

TEST(Messages, SpacingThatCarriesTheLayout) {
  EXPECT_EQ(ENGLISH_MESSAGES[MSG_DBF_REFUSED_2], std::string(14, ' ') + ".");
  EXPECT_EQ(ENGLISH_MESSAGES[MSG_FIELDS_TITLE], "Fields a record  contains");
  EXPECT_EQ(ENGLISH_MESSAGES[MSG_CANNOT_CREATE], "   ....cannot create PC file !    !");
  EXPECT_EQ(ENGLISH_MESSAGES[MSG_CONVERTED], " converted ! ");
  EXPECT_EQ(GERMAN_MESSAGES[MSG_PROMPT].back(), ' ');
  EXPECT_EQ(GERMAN_MESSAGES[MSG_PROMPT][31], ':');
}

}  // namespace
}  // namespace upgrade::console
