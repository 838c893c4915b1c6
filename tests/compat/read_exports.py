"""Reads a converted table three ways and compares them: the dBase III file
through dbfread, its CSV through Python's csv module and, where given, its
SQLite table through the sqlite3 module. Every live record must give the same
values in the same columns; each SQLite value must have the type its field
gives. Prints the number of rows compared, and each difference; exits 1 on
any difference.

usage: read_exports.py DBF CSV [DATABASE TABLE]
"""
import csv
import sqlite3
import sys

import dbfread

dbf_path, csv_path = sys.argv[1], sys.argv[2]
table = dbfread.DBF(dbf_path, load=True)
fields = table.fields
faults = []


def fault(text):
    faults.append(text)


def csv_value(field, value):
    """The CSV text of dbfread's value."""
    if value is None:
        return ""
    if field.type == "L":
        return "T" if value else "F"
    if field.type == "C":
        return value.replace("\0", " ")
    return None  # numbers: compared as numbers


with open(csv_path, newline="", encoding="utf-8") as f:
    raw = f.read()
if raw.startswith("\ufeff"):
    fault("byte order mark")
if "\n" in raw.replace("\r\n", "") and not any('"' in line for line in raw.split("\r\n")):
    fault("a line end other than CR LF")
rows = list(csv.reader(raw.splitlines(keepends=True)))
if rows[0] != table.field_names:
    fault(f"names {rows[0]} != {table.field_names}")
if len(rows) - 1 != len(table.records):
    fault(f"{len(rows) - 1} CSV rows for {len(table.records)} live records")
for r, (row, record) in enumerate(zip(rows[1:], table.records)):
    for field, text in zip(fields, row):
        value = record[field.name]
        expected = csv_value(field, value)
        if expected is None:
            if (text == "") != (value is None) or (value is not None and float(text) != value):
                fault(f"row {r} {field.name}: CSV {text!r}, dbfread {value!r}")
        elif text != expected:
            fault(f"row {r} {field.name}: CSV {text!r}, dbfread {value!r}")

if len(sys.argv) > 3:
    database, name = sys.argv[3], sys.argv[4]
    connection = sqlite3.connect(database)
    columns = [c[1] for c in connection.execute(f'PRAGMA table_info("{name}")')]
    if columns != table.field_names:
        fault(f"SQLite columns {columns} != {table.field_names}")
    selected = ", ".join(f'"{c}", typeof("{c}")' for c in columns)
    stored = connection.execute(f'SELECT {selected} FROM "{name}" ORDER BY rowid').fetchall()
    if len(stored) != len(table.records):
        fault(f"{len(stored)} SQLite rows for {len(table.records)} live records")
    for r, (row, record) in enumerate(zip(stored, table.records)):
        for f, field in enumerate(fields):
            value, kind = row[2 * f], row[2 * f + 1]
            expected = record[field.name]
            if field.type == "C":
                want_kind, want = "text", expected.replace("\0", " ")
            elif expected is None:
                want_kind, want = "null", None
            elif field.type == "L":
                want_kind, want = "integer", 1 if expected else 0
            elif field.decimal_count > 0:
                want_kind, want = "real", float(expected)
            else:
                want_kind, want = "integer", expected
            if kind != want_kind or value != want:
                fault(f"row {r} {field.name}: SQLite {value!r} ({kind}), dbfread {expected!r}")

print(len(table.records), "rows")
for text in faults[:20]:
    print(text)
sys.exit(1 if faults else 0)
