#!/usr/bin/env bash
# Times the exports (--csv, --sqlite) against what a user would run instead:
# GDAL's ogr2ogr on the converted dBase III file (-f CSV, -f SQLite). Inputs:
# the largest dBase II table that occurs in practice (65535 records of 1000
# bytes, 64 MiB: names, numbers with and without decimals, logicals, text),
# and a folder of 1,000 real tables (copies of tests/data/realdata/*.DB2 under
# distinct names), the program in one run, ogr2ogr once a file (for SQLite
# into one database, -update -append). Every figure is the median of paired
# rounds, the two alternating, the ratios taken round by round; the program's
# outputs are checked against dbfread on the converted file
# (tests/compat/read_exports.py). The targets, and the script fails when one
# is missed: each export at most 0.5 of ogr2ogr's time, and peak RSS flat as
# the input grows (the 64 MiB table's within 512 KiB of its first quarter's;
# beside them the small table's, below SQLite's page cache of 2 MiB).
#
# usage: bench/exports.sh [PROGRAM]   (default build-bench/upgrade_en)
# environment: ROUNDS (default 5), FILES (default 1000), MEASURE (default
# build-bench/bench/bench_measure), TMPDIR (where the inputs go).
# Needs gdal-bin (ogr2ogr) and python3-dbfread.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
program=$(realpath "${1:-$root/build-bench/upgrade_en}")
measure=$(realpath "${MEASURE:-$root/build-bench/bench/bench_measure}")
rounds=${ROUNDS:-5}
files=${FILES:-1000}
check=$root/tests/compat/read_exports.py
for tool in "$program" "$measure"; do
  [ -x "$tool" ] || { echo "not found: $tool (build it first)" >&2; exit 1; }
done
command -v ogr2ogr >/dev/null || { echo "ogr2ogr not found (Debian gdal-bin)" >&2; exit 1; }

work=$(mktemp -d "${TMPDIR:-/tmp}/upgrade-exports.XXXXXX")
trap 'rm -rf "$work"' EXIT
cd "$work"

# The 64 MiB table: NAME C30, AMOUNT N12.2, COUNT N8, OK L1, NOTE1 to NOTE4
# C237 (a field holds at most 255 bytes).
/usr/bin/python3 - <<'PY'
import random, struct
random.seed(1984)
fields = [(b"NAME", b"C", 30, 0), (b"AMOUNT", b"N", 12, 2), (b"COUNT", b"N", 8, 0), (b"OK", b"L", 1, 0),
          (b"NOTE1", b"C", 237, 0), (b"NOTE2", b"C", 237, 0), (b"NOTE3", b"C", 237, 0), (b"NOTE4", b"C", 237, 0)]
count, length = 65535, 1000
def header(count):
    h = bytearray(b"\x02" + struct.pack("<H", count) + bytes([8, 27, 84]) + struct.pack("<H", length))
    for name, kind, width, decimals in fields:
        h += name.ljust(11, b"\0") + kind + bytes([width, 0, 0, decimals])
    h += b"\x0d"
    return h + bytes(521 - len(h))
words = [b"Alder", b"Creek", b"M\x81ller", b"Feed", b"Seed", b"K\x94ln", b"Office", b"Supply", b"Tool", b"Die"]
records = []
for r in range(count):
    name = b" ".join(random.choice(words) for _ in range(3))[:30].ljust(30)
    note = b" ".join(random.choice(words) for _ in range(150))[:948].ljust(948)
    records.append((b"*" if r % 97 == 0 else b" ") + name + (b"%12.2f" % (random.random() * 1e6)) +
                   (b"%8d" % random.randrange(10**7)) + random.choice([b"T", b"F", b"?"]) + note)
# The whole table, and its first quarter for the memory check.
for file, n in (("LARGE.DB2", count), ("QUARTER.DB2", count // 4)):
    with open(file, "wb") as out:
        out.write(header(n) + b"".join(records[:n]) + b"\x1a")
PY
cp "$root/tests/data/realdata/TENANT.DB2" SMALL.DB2
mkdir folder
reals=("$root"/tests/data/realdata/*.DB2)
for ((i = 0; i < files; i++)); do cp "${reals[i % ${#reals[@]}]}" "$(printf 'folder/T%04d.DB2' "$i")"; done
# The converted files that ogr2ogr reads, and that the checks read.
for input in LARGE.DB2 SMALL.DB2; do "$measure" "$program" "$input" >/dev/null; done
mkdir folder_dbf
"$measure" "$program" -t folder_dbf folder/*.DB2 >/dev/null

median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
ms() { awk '{ printf "%.1f", $1 / 1e6 }'; }

# time_of COMMAND...: nanoseconds and peak RSS; fails on a non-zero exit.
time_of() {
  local out
  out=$("$measure" "$@")
  set -- $out
  [ "$3" = 0 ] || { echo "exit status $3: $*" >&2; exit 1; }
  echo "$1 $2"
}

# One user's way with ogr2ogr over the folder: a file at a time.
ogr_folder_csv() { rm -rf ogr_csv && mkdir ogr_csv && for f in folder_dbf/*.DBF; do ogr2ogr -f CSV "ogr_csv/$(basename "$f" .DBF).csv" "$f"; done; }
ogr_folder_sqlite() { rm -f ogr.sqlite && for f in folder_dbf/*.DBF; do ogr2ogr -f SQLite -update -append ogr.sqlite "$f" 2>/dev/null || ogr2ogr -f SQLite ogr.sqlite "$f"; done; }
export -f ogr_folder_csv ogr_folder_sqlite

# pair NAME PROGRAM_COMMAND -- OTHER_COMMAND: paired rounds; prints the
# medians and the median ratio, and keeps the ratio in $last_ratio.
failed=0
pair() {
  local name=$1
  shift
  local ours=() theirs=()
  while [ "$1" != -- ]; do ours+=("$1"); shift; done
  shift
  theirs=("$@")
  local a=() b=() r=() i
  for ((i = 0; i < rounds; i++)); do
    rm -f "$work"/*.CSV "$work"/*.sqlite "$work"/out/* 2>/dev/null || true
    if ((i % 2 == 0)); then
      set -- $(time_of "${ours[@]}"); a+=("$1"); rss=$2
      set -- $(time_of "${theirs[@]}"); b+=("$1")
    else
      set -- $(time_of "${theirs[@]}"); b+=("$1")
      set -- $(time_of "${ours[@]}"); a+=("$1"); rss=$2
    fi
    r+=("$(awk -v x="${a[i]}" -v y="${b[i]}" 'BEGIN { print x / y }')")
  done
  local ma mb mr
  ma=$(printf "%s\n" "${a[@]}" | median | ms)
  mb=$(printf "%s\n" "${b[@]}" | median | ms)
  mr=$(printf "%s\n" "${r[@]}" | median)
  printf "%-24s %12s %12s %8.2f %10s\n" "$name" "$ma" "$mb" "$mr" "$rss"
  if awk -v r="$mr" 'BEGIN { exit !(r > 0.5) }'; then
    echo "  target missed: $name at $mr of ogr2ogr's time (at most 0.5)" >&2
    failed=1
  fi
}

echo "program: $program; $rounds paired rounds; $files files in the folder"
printf "%-24s %12s %12s %8s %10s\n" "export" "program ms" "ogr2ogr ms" "ratio" "RSS KiB"
mkdir -p out
pair "64 MiB to CSV" "$program" --csv -t out LARGE.DB2 -- ogr2ogr -f CSV out/ogr.csv LARGE.DBF
pair "64 MiB to SQLite" "$program" --sqlite=ours.sqlite LARGE.DB2 -- ogr2ogr -f SQLite ogr.sqlite LARGE.DBF
pair "$files files to CSV" "$program" --csv -t out folder/*.DB2 -- bash -c ogr_folder_csv
pair "$files files to SQLite" "$program" --sqlite=ours.sqlite folder/*.DB2 -- bash -c ogr_folder_sqlite

# The outputs, checked: the large table's CSV and SQLite table, and a
# sample of the folder's, against dbfread on the converted files.
rm -rf out ours.sqlite && mkdir out
"$measure" "$program" --csv -t out LARGE.DB2 SMALL.DB2 >/dev/null
"$measure" "$program" --sqlite=ours.sqlite LARGE.DB2 SMALL.DB2 >/dev/null
for name in LARGE SMALL; do
  /usr/bin/python3 "$check" "$name.DBF" "out/$name.CSV" ours.sqlite "$name" >check.out ||
    { echo "wrong export of $name: $(cat check.out)" >&2; exit 1; }
done
rm -f ours.sqlite
"$measure" "$program" --csv -t out folder/*.DB2 >/dev/null
"$measure" "$program" --sqlite=ours.sqlite folder/*.DB2 >/dev/null
for ((i = 0; i < files; i += 97)); do
  name=$(printf 'T%04d' "$i")
  /usr/bin/python3 "$check" "folder_dbf/$name.DBF" "out/$name.CSV" ours.sqlite "$name" >check.out ||
    { echo "wrong export of $name: $(cat check.out)" >&2; exit 1; }
done
echo "outputs checked against dbfread"

# Memory flat: the large table's peak RSS against its first quarter's.
rss() { rm -f ours.sqlite; set -- $(time_of "$program" "$@"); echo "$2"; }
small_csv=$(rss --csv -t out SMALL.DB2)
quarter_csv=$(rss --csv -t out QUARTER.DB2)
large_csv=$(rss --csv -t out LARGE.DB2)
small_sqlite=$(rss --sqlite=ours.sqlite SMALL.DB2)
quarter_sqlite=$(rss --sqlite=ours.sqlite QUARTER.DB2)
large_sqlite=$(rss --sqlite=ours.sqlite LARGE.DB2)
echo "peak RSS KiB: CSV small $small_csv, 16 MiB $quarter_csv, 64 MiB $large_csv;" \
  "SQLite small $small_sqlite, 16 MiB $quarter_sqlite, 64 MiB $large_sqlite"
for pairs in "$quarter_csv $large_csv CSV" "$quarter_sqlite $large_sqlite SQLite"; do
  set -- $pairs
  if (($2 - $1 > 512)); then
    echo "  target missed: $3's peak RSS grows by $(($2 - $1)) KiB from 16 MiB to 64 MiB" >&2
    failed=1
  fi
done
exit $failed
