// German texts. Umlauts are code page 437 bytes: \x81 ü, \x84 ä, \x8E Ä, \x94 ö, \xE1 ß.
#include "console/messages.h"
#include "console/version.h"

namespace upgrade::console {

// The answer to --help (\201, \204, \224 and \341 are the octal forms of ü, ä, ö and ß).
constexpr char USAGE[] =
    "Aufruf: upgrade_de [-qn] [-t VERZEICHNIS] [--csv | --sqlite=DB] [DATEI]...\n"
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
    "  -q, --quiet    nur Ablehnungen, Hinweise und die Z\204hlzeile zeigen\n"
    "  -n, --dry-run  jede DATEI lesen und pr\201fen wie ein Lauf, nichts schreiben\n"
    "\n"
    "--csv schreibt die Datens\204tze stattdessen als CSV, mit der Endung CSV:\n"
    "UTF-8, Kommas, Zeilenenden CR LF, die Feldnamen in der ersten Zeile, dann\n"
    "eine Zeile je Datensatz; als gel\224scht markierte Datens\204tze fehlen.\n"
    "--sqlite=DB schreibt stattdessen jede Tabelle des Laufs in die SQLite-Datenbank\n"
    "DB (angelegt, wenn es sie nicht gibt), eine Tabelle je DATEI, benannt wie ihre\n"
    "DBF-Datei, die Spalten mit Typen.\n"
    "\n"
    "Exit-Status: 0 alle umgewandelt, 1 eine oder mehrere abgewiesen (die anderen\n"
    "sind umgewandelt), 2 eine falsche Option, 255 Strg-C; jeder andere Status ist\n"
    "die Fehlernummer des Systems, gemeldet mit einer Zeile \"Runtime error\".\n"
    "\n"
    "Handbuchseite: man upgrade_de\n";

// The short usage after a wrong option.
constexpr char SHORT_USAGE[] =
    "Aufruf: upgrade_de [-qn] [-t VERZEICHNIS] [--csv | --sqlite=DB] [DATEI]...\n"
    "Mehr: upgrade_de --help\n";

// One message a line, each named: a message left out does not compile.
// clang-format off
const Messages GERMAN_MESSAGES = {
    .MSG_TITLE = "dBase-II-Datenbank in dBase-III-Format umschreiben",
    .MSG_NOTICE = UPGRADE_NOTICE,
    .MSG_USAGE = USAGE,
    .MSG_INVALID_OPTION = "upgrade_de: ung\x81ltige Option: ",
    .MSG_OPTION_NEEDS_DIRECTORY = "upgrade_de: Option verlangt ein Verzeichnis: ",
    .MSG_SHORT_USAGE = SHORT_USAGE,
    .MSG_PROMPT = "Filename der dBaseII-Datenbank : ",
    .MSG_NOT_FOUND = "   ....kann dBaseII-File nicht finden !",
    .MSG_DBF_REFUSED_1 = "Die File-Extension des db2-Namens darf ",
    .MSG_DBF_REFUSED_2 = "nicht DBF sein.",
    .MSG_DBF_REFUSED_3 = "Bitte umbenennen und nochmal versuchen!",
    .MSG_DBF_ELSEWHERE = "   ....oder in einen anderen Ordner convertieren: -t DIR",
    .MSG_CANNOT_CREATE = "   ....kann PC-File nicht anlegen !",
    .MSG_HEADER_INCOMPLETE = "   ....unvollst\x84ndiger dBaseII-Header !",
    .MSG_NOT_DBASE2 = "   ....keine dBaseII-Datendatei !",
    .MSG_NO_TARGET_DIRECTORY = "   ....Zielverzeichnis nicht gefunden !",
    .MSG_WRITTEN_TWICE = "   ....PC-File in diesem Lauf schon angelegt !",
    .MSG_ORIGINAL_KEPT = "   ....PC-File ist eine dBase-II-Datei, nicht ersetzt !",
    .MSG_LAST_UPDATE = "Letzte \x8End" "erung:                 ",
    .MSG_RECORD_COUNT = "Anzahl Datens\x84tze:               ",
    .MSG_RECORD_LENGTH = "L\x84nge eines Datensatzes:         ",
    .MSG_BYTES = " Bytes",
    .MSG_LENGTH_USED = "   ....Satzl\x84nge passt nicht zu den Feldern, verwendet: ",
    .MSG_MORE_RECORDS = "   ....mehr Datens\x84tze als im Header gez\x84hlt, convertiert: ",
    .MSG_FILE_ENDS = "   ....Datei endet vorzeitig, ganze Datens\x84tze convertiert: ",
    .MSG_EARLY_END_MARK = "   ....Endemarke vor den gez\x84hlten Datens\x84tzen, convertiert: ",
    .MSG_BYTES_LEFT = "   ....Bytes nach den Datens\x84tzen ohne Endemarke, nicht convertiert: ",
    .MSG_FLAGS_MENDED = "   ....Satzkennungen au\xE1" "er ' ' und '*' als ' ' geschrieben: ",
    .MSG_FIELD_RENAMED = "   ....Feldname f\x81r dBase III ge\x84ndert: ",
    .MSG_NOT_NUMBERS = "   ....Werte von N-Feldern, die keine Zahlen sind, als Text behalten: ",
    .MSG_NOT_SQLITE = "   ....keine SQLite-Datenbank!",
    .MSG_CANNOT_OPEN_SQLITE = "   ....SQLite-Datenbank l\x84sst sich nicht \x94" "ffnen!",
    .MSG_NO_SQLITE = "upgrade_de: in diesem Build nicht enthalten (kein SQLite): ",
    .MSG_OPTION_NEEDS_FILE = "upgrade_de: Option verlangt eine Datei: ",
    .MSG_CSV_OR_SQLITE = "upgrade_de: --csv oder --sqlite, nicht beide: ",
    .MSG_FIELDS_TITLE = "Felder eines Datensatzes:",
    .MSG_FIELD_HEADING = "Name       Typ Gr\x94\xE1" "e      ",
    .MSG_HEADER_SIZE = "Gr\x94\xE1" "e des dBase-III-Headers:     ",
    .MSG_JOIN = " in ",
    .MSG_CONVERTED = " convertiert!",
    .MSG_SUMMARY_CONVERTED = "Dateien convertiert: ",
    .MSG_SUMMARY_REFUSED = ", abgelehnt: ",
    .MSG_DELETED = "   ....als gel\x94scht markierte Datens\x84tze ('*'): ",
    .MSG_NOT_CONVERTED = " nicht convertiert!",
    .MSG_CHECKED = " gepr\x81" "ft, nichts geschrieben",
    .MSG_SUMMARY_CHECKED = "Dateien gepr\x81" "ft: ",
};
// clang-format on

}  // namespace upgrade::console
