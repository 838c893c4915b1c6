// German texts. Umlauts are code page 437 bytes: \x81 ü, \x84 ä, \x8E Ä, \x94 ö, \xE1 ß.
#include "console/messages.h"
#include "console/version.h"

namespace upgrade::console {

// The answer to --help (\201 and \341 are the octal forms of ü and ß, 0x81 and 0xE1).
constexpr char USAGE[] =
    "Aufruf: upgrade_de [-t VERZEICHNIS] [DATEI]...\n"
    "        upgrade_de --help | --version\n"
    "\n"
    "Wandelt jede dBase-II-Datendatei DATEI, in der gegebenen Reihenfolge, in eine\n"
    "dBase-III-Datendatei mit der Endung DBF um (eine vorhandene wird\n"
    "\201berschrieben): daneben, oder mit -t VERZEICHNIS (--target-directory=...)\n"
    "im Verzeichnis VERZEICHNIS, das es geben muss. Ohne DATEI fragt das Programm\n"
    "nach dem Namen. Ohne -t wird eine DATEI mit der Endung DBF abgewiesen: -t\n"
    "angeben oder erst umbenennen. Ein Lauf \201berschreibt nie eine Ausgabe, die er\n"
    "selbst geschrieben hat. Eine Datei, die wie eine Option hei\341t, wird als\n"
    "./--help oder nach -- angegeben.\n"
    "\n"
    "Exit-Status: 0 alle umgewandelt, 1 eine oder mehrere abgewiesen (die anderen\n"
    "sind umgewandelt), 2 eine falsche Option, 255 Strg-C; jeder andere Status ist\n"
    "die Fehlernummer des Systems, gemeldet mit einer Zeile \"Runtime error\".\n"
    "\n"
    "Handbuchseite: man upgrade_de\n";

// The short usage after a wrong option.
constexpr char SHORT_USAGE[] =
    "Aufruf: upgrade_de [-t VERZEICHNIS] [DATEI]...\n"
    "Mehr: upgrade_de --help\n";

// One message a line, beside its key.
// clang-format off
const MessageTable GERMAN_MESSAGES = {
    "dBase-II-Datenbank in dBase-III-Format umschreiben",  // MSG_TITLE
    UPGRADE_NOTICE,                                        // MSG_NOTICE
    USAGE,                                                 // MSG_USAGE
    "upgrade_de: ung\x81ltige Option: ",                   // MSG_INVALID_OPTION
    "upgrade_de: Option verlangt ein Verzeichnis: ",       // MSG_OPTION_NEEDS_DIRECTORY
    SHORT_USAGE,                                           // MSG_SHORT_USAGE
    "Filename der dBaseII-Datenbank : ",                   // MSG_PROMPT
    "   ....kann dBaseII-File nicht finden !",             // MSG_NOT_FOUND
    "Die File-Extension des db2-Namens darf ",             // MSG_DBF_REFUSED_1
    "nicht DBF sein.",                                     // MSG_DBF_REFUSED_2
    "Bitte umbenennen und nochmal versuchen!",             // MSG_DBF_REFUSED_3
    "   ....kann PC-File nicht anlegen !",                 // MSG_CANNOT_CREATE
    "   ....unvollst\x84ndiger dBaseII-Header !",          // MSG_HEADER_INCOMPLETE
    "   ....keine dBaseII-Datendatei !",                   // MSG_NOT_DBASE2
    "   ....Zielverzeichnis nicht gefunden !",             // MSG_NO_TARGET_DIRECTORY
    "   ....PC-File in diesem Lauf schon angelegt !",      // MSG_WRITTEN_TWICE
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
    "Dateien convertiert: ",                               // MSG_SUMMARY_CONVERTED
    ", abgelehnt: ",                                       // MSG_SUMMARY_REFUSED
};
// clang-format on

}  // namespace upgrade::console
