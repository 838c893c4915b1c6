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
    &Messages::title,
    &Messages::notice,
    &Messages::usage,
    &Messages::invalid_option,
    &Messages::option_needs_directory,
    &Messages::short_usage,
    &Messages::prompt,
    &Messages::not_found,
    &Messages::dbf_refused_1,
    &Messages::dbf_refused_2,
    &Messages::dbf_refused_3,
    &Messages::cannot_create,
    &Messages::header_incomplete,
    &Messages::not_dbase2,
    &Messages::no_target_directory,
    &Messages::written_twice,
    &Messages::last_update,
    &Messages::record_count,
    &Messages::record_length,
    &Messages::bytes,
    &Messages::length_used,
    &Messages::more_records,
    &Messages::file_ends,
    &Messages::flags_mended,
    &Messages::fields_title,
    &Messages::field_heading,
    &Messages::header_size,
    &Messages::join,
    &Messages::converted,
    &Messages::summary_converted,
    &Messages::summary_refused,
};
static_assert(sizeof(Messages) == std::size(EVERY_MESSAGE) * sizeof(MessageText));

// Lengths every text must have, in both languages; the notice is free.
constexpr std::pair<Message, std::size_t> LENGTHS[] = {
    {&Messages::title, 50},         {&Messages::prompt, 33},
    {&Messages::not_found, 39},     {&Messages::dbf_refused_1, 39},
    {&Messages::dbf_refused_2, 15}, {&Messages::dbf_refused_3, 39},
    {&Messages::cannot_create, 35}, {&Messages::header_incomplete, 39},
    {&Messages::last_update, 33},   {&Messages::record_count, 33},
    {&Messages::record_length, 33}, {&Messages::bytes, 6},
    {&Messages::fields_title, 25},  {&Messages::field_heading, 26},
    {&Messages::header_size, 33},   {&Messages::join, 4},
    {&Messages::converted, 13},
};

// Every text word for word, as the screen shows it (German in UTF-8 here,
// code page 437 in the table). The other tests take their texts from the
// tables; this one catches a changed word.
TEST(Messages, EveryTextWordForWord) {
  struct Case {
    Message id;
    const char* english;
    const char* german;
  } cases[] = {
      {&Messages::title, "Convert CP/M dBase2 file to PC dBase III format   ",
       "dBase-II-Datenbank in dBase-III-Format umschreiben"},
      {&Messages::prompt, "Filename of dBase II database  : ", "Filename der dBaseII-Datenbank : "},
      {&Messages::not_found, "   ....cannot find dBase II data file!!",
       "   ....kann dBaseII-File nicht finden !"},
      {&Messages::dbf_refused_1, "dBase II file extension may not be DBF ",
       "Die File-Extension des db2-Namens darf "},
      {&Messages::dbf_refused_2, "              .", "nicht DBF sein."},
      {&Messages::dbf_refused_3, "Please rename and try conversion again!",
       "Bitte umbenennen und nochmal versuchen!"},
      {&Messages::cannot_create, "   ....cannot create PC file !    !",
       "   ....kann PC-File nicht anlegen !"},
      {&Messages::header_incomplete, "   ....incomplete dBase II file header!",
       "   ....unvollständiger dBaseII-Header !"},
      {&Messages::not_dbase2, "   ....not a dBase II data file!", "   ....keine dBaseII-Datendatei !"},
      {&Messages::last_update, "Last modification:               ", "Letzte Änderung:                 "},
      {&Messages::record_count, "Number of records:               ", "Anzahl Datensätze:               "},
      {&Messages::record_length, "Record length                    ", "Länge eines Datensatzes:         "},
      {&Messages::bytes, " Bytes", " Bytes"},
      {&Messages::length_used, "   ....record length does not fit the fields, used: ",
       "   ....Satzlänge passt nicht zu den Feldern, verwendet: "},
      {&Messages::more_records, "   ....more records than the header counts, converted: ",
       "   ....mehr Datensätze als im Header gezählt, convertiert: "},
      {&Messages::file_ends, "   ....the file ends early, whole records converted: ",
       "   ....Datei endet vorzeitig, ganze Datensätze convertiert: "},
      {&Messages::flags_mended, "   ....record flags other than ' ' and '*', written as ' ': ",
       "   ....Satzkennungen außer ' ' und '*' als ' ' geschrieben: "},
      {&Messages::fields_title, "Fields a record  contains", "Felder eines Datensatzes:"},
      {&Messages::field_heading, "Name      Type Size       ", "Name       Typ Größe      "},
      {&Messages::header_size, "Size of dBase III header  :      ", "Größe des dBase-III-Headers:     "},
      {&Messages::join, " => ", " in "},
      {&Messages::converted, " converted ! ", " convertiert!"},
      {&Messages::no_target_directory, "   ....target directory not found!",
       "   ....Zielverzeichnis nicht gefunden !"},
      {&Messages::written_twice, "   ....PC file already written in this run!",
       "   ....PC-File in diesem Lauf schon angelegt !"},
      {&Messages::summary_converted, "Files converted: ", "Dateien convertiert: "},
      {&Messages::summary_refused, ", refused: ", ", abgelehnt: "},
      {&Messages::invalid_option, "upgrade_en: invalid option: ", "upgrade_de: ungültige Option: "},
      {&Messages::option_needs_directory,
       "upgrade_en: option needs a directory: ", "upgrade_de: Option verlangt ein Verzeichnis: "},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ENGLISH_MESSAGES.*c.id, c.english) << c.english;
    EXPECT_EQ(text::cp437_to_utf8(GERMAN_MESSAGES.*c.id), c.german) << c.english;
  }
}

// The answer to --help begins with the synopsis and names the manual page.
TEST(Messages, UsageNamesTheProgramAndItsPage) {
  const std::string_view english = ENGLISH_MESSAGES.usage, german = GERMAN_MESSAGES.usage;
  EXPECT_TRUE(english.starts_with("Usage: upgrade_en [-t DIR] [FILE]...\n")) << english;
  EXPECT_NE(english.find("--target-directory=DIR"), std::string_view::npos);
  EXPECT_NE(english.find("man upgrade_en"), std::string_view::npos);
  EXPECT_NE(english.find("./--help"), std::string_view::npos);
  EXPECT_TRUE(german.starts_with("Aufruf: upgrade_de [-t VERZEICHNIS] [DATEI]...\n")) << german;
  EXPECT_NE(german.find("--target-directory="), std::string_view::npos);
  // After a wrong option: the synopsis, and where to read more.
  EXPECT_EQ(ENGLISH_MESSAGES.short_usage, "Usage: upgrade_en [-t DIR] [FILE]...\nMore: upgrade_en --help\n");
  EXPECT_EQ(GERMAN_MESSAGES.short_usage,
            "Aufruf: upgrade_de [-t VERZEICHNIS] [DATEI]...\nMehr: upgrade_de --help\n");
  EXPECT_NE(german.find("man upgrade_de"), std::string_view::npos);
  EXPECT_NE(german.find("./--help"), std::string_view::npos);
}

TEST(Messages, EveryTextHasItsLengthInBothLanguages) {
  for (const Messages* messages : {&GERMAN_MESSAGES, &ENGLISH_MESSAGES}) {
    for (const auto& [id, length] : LENGTHS)
      EXPECT_EQ((messages->*id).size(), length) << ENGLISH_MESSAGES.*id;
  }
}

TEST(Messages, NoticeIsOneShortLineTheSameInBoth) {
  EXPECT_EQ(GERMAN_MESSAGES.notice, ENGLISH_MESSAGES.notice);
  EXPECT_LE(ENGLISH_MESSAGES.notice.size(), 79u);
  EXPECT_NE(ENGLISH_MESSAGES.notice.find("2026"), std::string_view::npos);
}

TEST(Messages, GermanTextsAreCodePage437) {
  EXPECT_EQ(GERMAN_MESSAGES.last_update.substr(0, 16),
            "Letzte \x8E"
            "nderung:");
  EXPECT_EQ(GERMAN_MESSAGES.field_heading,
            "Name       Typ Gr\x94\xE1"
            "e      ");
  EXPECT_EQ(GERMAN_MESSAGES.header_incomplete, "   ....unvollst\x84ndiger dBaseII-Header !");
  EXPECT_EQ(GERMAN_MESSAGES.not_dbase2, "   ....keine dBaseII-Datendatei !");
  EXPECT_EQ(ENGLISH_MESSAGES.not_dbase2, "   ....not a dBase II data file!");
  for (const Message message : EVERY_MESSAGE) {
    const std::string_view text = ENGLISH_MESSAGES.*message;
    for (char c : text) EXPECT_LT(static_cast<unsigned char>(c), 0x80) << text;
  }
}

TEST(Messages, SpacingThatCarriesTheLayout) {
  EXPECT_EQ(ENGLISH_MESSAGES.dbf_refused_2, std::string(14, ' ') + ".");
  EXPECT_EQ(ENGLISH_MESSAGES.fields_title, "Fields a record  contains");
  EXPECT_EQ(ENGLISH_MESSAGES.cannot_create, "   ....cannot create PC file !    !");
  EXPECT_EQ(ENGLISH_MESSAGES.converted, " converted ! ");
  EXPECT_EQ(GERMAN_MESSAGES.prompt.back(), ' ');
  EXPECT_EQ(GERMAN_MESSAGES.prompt[31], ':');
}

}  // namespace
}  // namespace upgrade::console
