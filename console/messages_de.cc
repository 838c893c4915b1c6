// German texts. Umlauts are code page 437 bytes: \x81 ü, \x84 ä, \x8E Ä, \x94 ö, \xE1 ß.
#include "console/messages.h"
#include "console/version.h"

namespace upgrade::console {

// The answer to --help (\201 is the octal form of ü, 0x81).
constexpr char USAGE[] =
    "Aufruf: upgrade_de [DATEI]...\n"
    "        upgrade_de --help | --version\n"
    "\n"
    "Wandelt jede dBase-II-Datendatei DATEI, in der gegebenen Reihenfolge, in eine\n"
    "dBase-III-Datendatei daneben um, mit der Endung DBF (eine vorhandene wird\n"
    "\201berschrieben). Ohne DATEI fragt das Programm nach dem Namen. Eine DATEI mit\n"
    "der Endung DBF wird abgewiesen: erst umbenennen, etwa in .DB2. Eine Datei\n"
    "namens --help oder --version wird als ./--help oder ./--version umgewandelt.\n"
    "\n"
    "Exit-Status: 0 alle umgewandelt, 1 eine oder mehrere abgewiesen (die anderen\n"
    "sind umgewandelt), 255 Strg-C; jeder andere Status ist die Fehlernummer des\n"
    "Systems, gemeldet mit einer Zeile \"Runtime error\".\n"
    "\n"
    "Handbuchseite: man upgrade_de\n";

// One message a line, beside its key.
// clang-format off
const MessageTable GERMAN_MESSAGES = {
    "dBase-II-Datenbank in dBase-III-Format umschreiben",  // MSG_TITLE
    UPGRADE_NOTICE,                                        // MSG_NOTICE
    USAGE,                                                 // MSG_USAGE
    "Filename der dBaseII-Datenbank : ",                   // MSG_PROMPT
    "   ....kann dBaseII-File nicht finden !",             // MSG_NOT_FOUND
    "Die File-Extension des db2-Namens darf ",             // MSG_DBF_REFUSED_1
    "nicht DBF sein.",                                     // MSG_DBF_REFUSED_2
    "Bitte umbenennen und nochmal versuchen!",             // MSG_DBF_REFUSED_3
    "   ....kann PC-File nicht anlegen !",                 // MSG_CANNOT_CREATE
    "   ....unvollst\x84ndiger dBaseII-Header !",          // MSG_HEADER_INCOMPLETE
    "   ....keine dBaseII-Datendatei !",                   // MSG_NOT_DBASE2
    "Letzte \x8End" "erung:                 ",             // MSG_LAST_UPDATE
    "Anzahl Datens\x84tze:               ",                // MSG_RECORD_COUNT
    "L\x84nge eines Datensatzes:         ",                // MSG_RECORD_LENGTH
    " Bytes",                                              // MSG_BYTES
    "   ....Satzl\x84nge passt nicht zu den Feldern, verwendet: ",  // MSG_LENGTH_USED
    "   ....mehr Datens\x84tze als im Header gez\x84hlt, convertiert: ",  // MSG_MORE_RECORDS
    "   ....Datei endet vorzeitig, ganze Datens\x84tze convertiert: ",  // MSG_FILE_ENDS
    "   ....Satzkennungen au\xE1" "er ' ' und '*' als ' ' geschrieben: ",  // MSG_FLAGS_MENDED
    "Felder eines Datensatzes:",                           // MSG_FIELDS_TITLE
    "Name       Typ Gr\x94\xE1" "e      ",                 // MSG_FIELD_HEADING
    "Gr\x94\xE1" "e des dBase-III-Headers:     ",          // MSG_HEADER_SIZE
    " in ",                                                // MSG_JOIN
    " convertiert!",                                       // MSG_CONVERTED
};
// clang-format on

}  // namespace upgrade::console
