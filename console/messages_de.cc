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

// One message a line, each named: a message left out does not compile.
// clang-format off
const Messages GERMAN_MESSAGES = {
    .title = "dBase-II-Datenbank in dBase-III-Format umschreiben",
    .notice = UPGRADE_NOTICE,
    .usage = USAGE,
    .invalid_option = "upgrade_de: ung\x81ltige Option: ",
    .option_needs_directory = "upgrade_de: Option verlangt ein Verzeichnis: ",
    .short_usage = SHORT_USAGE,
    .prompt = "Filename der dBaseII-Datenbank : ",
    .not_found = "   ....kann dBaseII-File nicht finden !",
    .dbf_refused_1 = "Die File-Extension des db2-Namens darf ",
    .dbf_refused_2 = "nicht DBF sein.",
    .dbf_refused_3 = "Bitte umbenennen und nochmal versuchen!",
    .cannot_create = "   ....kann PC-File nicht anlegen !",
    .header_incomplete = "   ....unvollst\x84ndiger dBaseII-Header !",
    .not_dbase2 = "   ....keine dBaseII-Datendatei !",
    .no_target_directory = "   ....Zielverzeichnis nicht gefunden !",
    .written_twice = "   ....PC-File in diesem Lauf schon angelegt !",
    .last_update = "Letzte \x8End" "erung:                 ",
    .record_count = "Anzahl Datens\x84tze:               ",
    .record_length = "L\x84nge eines Datensatzes:         ",
    .bytes = " Bytes",
    .length_used = "   ....Satzl\x84nge passt nicht zu den Feldern, verwendet: ",
    .more_records = "   ....mehr Datens\x84tze als im Header gez\x84hlt, convertiert: ",
    .file_ends = "   ....Datei endet vorzeitig, ganze Datens\x84tze convertiert: ",
    .flags_mended = "   ....Satzkennungen au\xE1" "er ' ' und '*' als ' ' geschrieben: ",
    .fields_title = "Felder eines Datensatzes:",
    .field_heading = "Name       Typ Gr\x94\xE1" "e      ",
    .header_size = "Gr\x94\xE1" "e des dBase-III-Headers:     ",
    .join = " in ",
    .converted = " convertiert!",
    .summary_converted = "Dateien convertiert: ",
    .summary_refused = ", abgelehnt: ",
};
// clang-format on

}  // namespace upgrade::console
