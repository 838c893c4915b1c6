#!/usr/bin/env python3
"""Writes the crafted seeds of corpus/ (the real files in tests/data/realdata
are seeds too, taken from there).

Each seed sits at a boundary of the conversion: the version byte and the
header check, the date, the field list, the declared record area (count x
record length, the flag byte counted in), the damaged tables (a stale count,
a file cut short, a length that does not fit the fields, odd flag bytes),
and the block size of the streams.
"""
import os
import struct

HERE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "corpus")


def header(count, month, day, year, record_length, fields, pad=True):
    out = bytearray([0x02]) + struct.pack("<H", count) + bytes([month, day, year])
    out += struct.pack("<H", record_length)
    address = 1
    for name, kind, length, decimals in fields:
        out += name.encode("latin-1").ljust(11, b"\0")[:11]
        out += bytes([ord(kind), length]) + struct.pack("<H", address & 0xFFFF) + bytes([decimals])
        address += length
    out.append(0x0D)
    if pad and len(out) < 521:
        out += bytes(521 - len(out))
    return out


def write(name, data):
    with open(os.path.join(HERE, name), "wb") as f:
        f.write(bytes(data))


one = [("NAME", "C", 4, 0)]
write("empty", b"")
write("short-520", header(0, 1, 2, 84, 5, one)[:520])
write("exact-521", header(0, 1, 2, 84, 5, one))
write("no-terminator", bytearray(b"\x02\x01\x00\x01\x01\x50\x05\x00") + b"A" * 600)
write("two-records", header(2, 12, 31, 99, 5, [("name", "C", 4, 0)]) + b" abcd*efgh\x1a")
# A 0x1A among the records is data; what follows the records is left out.
write("end-mark-in-data", header(2, 3, 3, 3, 5, one) + b"\x1a\x1a\x1a\x1a\x1a \x1a \x1a\x1a\x1a old")
write("leftovers", header(1, 7, 12, 82, 5, one) + b" SELF\x1a 54GORT\x1a\x00\x00\xe5\xe5")
write("record-length-0", header(1, 1, 1, 80, 0, []) + b"xyz\x1aafter")
write("ends-inside-record", header(3, 7, 6, 83, 5, one) + b" ab")
write("forty-fields", header(1, 8, 30, 84, 41,
                             [("F%02d" % i, "N", 1, 2) for i in range(40)]) + b" " + b"9" * 40 + b"\x1a")
write("most-fields", header(0, 2, 19, 83, 1,
                            [("X", "C", 255, 0)] * 510) + b"\x1a")
write("too-many-fields", header(0, 2, 19, 83, 1, [("X", "C", 1, 0)] * 511))
# Empty tables with a record length that does not fit their fields.
write("empty-stray-length", header(0, 9, 12, 84, 8224, [("CODE", "C", 230, 0), ("STUBS", "L", 1, 0)]) + b"\x1a")
# The date stored day first.
write("day-first", header(1, 20, 1, 88, 5, one) + b" ABCD\x1a")
# A dBase III file given by mistake.
write("dbase3", bytes([0x03]) + bytes(header(1, 88, 3, 7, 5, one)[1:]) + b" ABCD\x1a")
# Exactly one block, so that the reader's eager refill finds nothing.
block = header(163, 9, 12, 84, 97, [("DATA", "C", 96, 0)])
block += bytes((i * 7) % 26 + 65 for i in range(16384 - len(block)))
write("one-block", block)
# Records longer than a block.
long_step = header(1, 9, 12, 84, 20000, [("LONG", "C", 200, 0)])
write("step-over-a-block", long_step + b" " + b"\x1a" * 20500)
# A field list that runs past offset 521 and ends with the input's last byte:
# the records from 521 on (the descriptors' own bytes) are still copied.
write("fields-to-the-end", header(1, 8, 30, 84, 41, [("G%02d" % i, "C", 1, 0) for i in range(40)], pad=False))
# Damaged tables: the fields and the end mark tell the records.
write("stale-count", header(3, 1, 2, 84, 5, one) + b" R000*R001 R002 R003\x1a old")
write("stale-count-stopped", header(1, 1, 2, 84, 5, one) + b" R000 R001xR002\x1a")
write("counted-past-the-end", header(65535, 1, 2, 84, 5, one) + b" R000 R001 R002\x1a")
write("length-of-the-fields-alone", header(2, 1, 2, 84, 4, one) + b" R000 R001\x1a")
write("length-word-3a00", header(6, 1, 2, 84, 0x3A00, [("A", "C", 4, 0), ("B", "C", 4, 0), ("C", "N", 5, 2),
                                                       ("D", "C", 4, 0)]) + b" " * 108 + b"\x1a")
write("longer-length-kept", header(2, 1, 2, 84, 8, one) + b" R000xyz R001xyz\x1a")
write("odd-flags", header(4, 1, 2, 84, 5, one) + b"\x1aR000xR001*R002\x00R003\x1a")
# More records than the copy buffer holds after the header's block.
big = header(1400, 1, 2, 84, 100, [("DATA", "C", 99, 0)]) + b" " * 140000 + b"\x1a"
write("past-the-copy-buffer", big)
