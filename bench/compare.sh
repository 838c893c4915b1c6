#!/usr/bin/env bash
# Times the whole program against cp, dd and the practical limit, a minimal C
# read/write loop with a 256 KiB buffer (built here), on the same bytes, and
# compares its peak RSS with cp's. Inputs: the largest dBase II file that occurs in
# practice (65535 records of 1000 bytes, 64 MiB: dBase II allows no longer
# record, and the count is a 16-bit word), a typical small one (a real file
# from tests/data/realdata), and the largest the format allows (65535 records
# of 65535 bytes, 4.3 GB of zeros). The 64 MiB input is timed with a warm page
# cache and, where the caches may be dropped (root), with a cold one. Every
# figure is the median of paired rounds, the program and the other tools
# alternating (for the 4.3 GB input each run after a sync, the two taking
# turns going first), the ratios taken round by round; each output is compared
# with the expected conversion (bench_expected, the rule the test suites check
# against). The targets, and the script fails when one is missed:
#   64 MiB warm at most 1.2 times cp, cold at most 1.1 times cp, and within
#   1.15 times dd with 16 KiB blocks; 64 MiB warm and cold and 4.3 GB at most
#   1.05 times the C loop; peak RSS flat (the 64 MiB input's within
#   512 KiB of the small one's: 256 KiB, and the 256 KiB copy buffer, which an
#   input held by its first block never touches); 4.3 GB at most 1.3 times cp
#   and peak RSS at most 1.3 times cp's (at least 3 rounds).
# The 4.3 GB input is written out, not left sparse: cp reads no hole of a
# sparse file (it asks where the holes are), where the program reads every
# byte. cp writes every byte here (--sparse=never), as the program does.
#
# usage: bench/compare.sh [PROGRAM]   (default build-bench/upgrade_en)
# environment: ROUNDS (default 9), HUGE_ROUNDS (default 9; 0 leaves the 4.3 GB
# input out, with a line that says so), COLD_ROUNDS (default 5), RECORDS
# (default 65535), LENGTH (default 1000), SMALL (default
# tests/data/realdata/TENANT.DB2), MEASURE and EXPECTED (default
# build-bench/bench/bench_measure and bench_expected), CC (default cc, which
# builds the C loop), TMPDIR (where the
# inputs go; the outputs go beside them; 9 GB free for the 4.3 GB input).
# Build first: cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DUPGRADE_BENCHMARKS=ON &&
#              cmake --build build-bench --target upgrade_en bench_measure bench_expected
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
program=$(realpath "${1:-$root/build-bench/upgrade_en}")
measure=$(realpath "${MEASURE:-$root/build-bench/bench/bench_measure}")
expected=$(realpath "${EXPECTED:-$root/build-bench/bench/bench_expected}")
rounds=${ROUNDS:-9}
huge_rounds=${HUGE_ROUNDS:-9}
cold_rounds=${COLD_ROUNDS:-5}
records=${RECORDS:-65535}
length=${LENGTH:-1000}
small=$(realpath "${SMALL:-$root/tests/data/realdata/TENANT.DB2}")
for tool in "$program" "$measure" "$expected"; do
  [ -x "$tool" ] || { echo "not found: $tool (build it first)" >&2; exit 1; }
done
if ((huge_rounds > 0 && huge_rounds < 3)); then
  echo "HUGE_ROUNDS: at least 3 rounds for the 4.3 GB input (or 0)" >&2
  exit 1
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/upgrade-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT
cd "$work"

# The practical limit: read and write 256 KiB at a time, nothing else.
cat >loop.c <<'C'
#include <fcntl.h>
#include <unistd.h>
static char buffer[262144];
int main(int argc, char** argv) {
  if (argc != 3) return 2;
  int in = open(argv[1], O_RDONLY), out = open(argv[2], O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (in < 0 || out < 0) return 1;
  ssize_t got;
  while ((got = read(in, buffer, sizeof buffer)) > 0) {
    for (ssize_t done = 0; done < got;) {
      ssize_t put = write(out, buffer + done, (size_t)(got - done));
      if (put <= 0) return 1;
      done += put;
    }
  }
  return got < 0 || close(out) != 0;
}
C
"${CC:-cc}" -O2 -o loop loop.c
loop=$work/loop

le16() { printf "\\\\x%02x\\\\x%02x" $(($1 & 255)) $(($1 >> 8 & 255)); }

# header COUNT LENGTH: a dBase II header whose character fields fill the
# record (the flag byte counted in, as dBase II counts it).
header() {
  local count=$1 length=$2
  local left=$((length - 1)) fields=0
  printf "\\x02$(le16 "$count")\\x08\\x1b\\x54$(le16 "$length")"
  while ((left > 0 && fields < 32)); do
    local width=$((left < 250 ? left : 250))
    ((fields == 31)) && width=$((left < 255 ? left : 255))
    printf "F%02d\\0\\0\\0\\0\\0\\0\\0\\0C\\x$(printf %02x $width)\\0\\0\\0" $fields
    left=$((left - width)) fields=$((fields + 1))
  done
  printf "\\x0d"
  head -c $((521 - 8 - 16 * fields - 1)) /dev/zero
}

# make_input FILE RECORDS LENGTH: the header, the records as random bytes,
# the end mark and the rest of its 128-byte sector.
make_input() {
  local file=$1 count=$2 length=$3
  {
    header "$count" "$length"
    head -c $((count * length)) /dev/urandom
    printf "\\x1a"
    head -c $((127 - (521 + count * length) % 128)) /dev/zero
  } >"$file"
}

# make_zeros FILE RECORDS LENGTH: the header, then records of zeros, written.
make_zeros() {
  { header "$2" "$3"; head -c $(($2 * $3)) /dev/zero; } >"$1"
}

median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { print a / b }'; }
ms() { awk '{ printf "%.1f", $1 / 1e6 }'; }

# run COMMAND...: prints "nanoseconds rss_kib"; fails on a non-zero exit.
run() {
  local out
  out=$("$measure" "$@")
  set -- $out
  [ "$3" = 0 ] || { echo "exit status $3: $*" >&2; exit 1; }
  echo "$1 $2"
}

# check NAME: NAME.DBF is the expected conversion of NAME.DB2: the rule's
# whole output, or for a huge input the rule's header part, the records as
# the input holds them (odd flag bytes as spaces) and the end mark.
check() {
  local name=$1 size
  size=$(stat -c %s "$name.DB2")
  if ((size <= 1 << 28)); then
    "$expected" "$name.DB2" expected.out
    cmp -s expected.out "$name.DBF" || { echo "wrong output for $name" >&2; exit 1; }
  else
    "$expected" "$name.DB2" expected.out 521
    local count length head_size
    count=$(od -An -tu2 -j1 -N2 "$name.DB2" | tr -d ' ')
    length=$(od -An -tu2 -j6 -N2 "$name.DB2" | tr -d ' ')
    head_size=$(($(stat -c %s expected.out) - 1))
    # The records as the input holds them, but for flag bytes other than a
    # space or '*', which the output holds as spaces: cmp lists each byte
    # that differs, and each must be such a flag (the zero input's are 0).
    local differences
    differences=$({ cmp -l <(head -c "$head_size" expected.out; tail -c +522 "$name.DB2" | head -c $((count * length))
      printf "\\x1a") "$name.DBF" 2>&1 || true; } | awk -v h="$head_size" -v l="$length" -v n="$count" '
        NF != 3 || ($1 - 1 - h) % l != 0 || $2 == 40 || $2 == 52 || $3 != 40 { bad = 1 }
        END { print (bad || NR != n) ? "wrong" : "right" }')
    [ "$differences" = right ] || { echo "wrong output for $name" >&2; exit 1; }
  fi
  rm -f expected.out
}

drop_caches() { sync && echo 3 >/proc/sys/vm/drop_caches; }

make_input LARGE.DB2 "$records" "$length"
cp "$small" SMALL.DB2
echo "program: $program"
echo "inputs:  LARGE $records records of $length bytes ($(stat -c %s LARGE.DB2) bytes), SMALL $(basename "$small")" \
  "($(stat -c %s SMALL.DB2) bytes), in $work; $rounds rounds"
echo
printf "%-10s %10s %10s %10s %10s %8s %8s %8s %12s %10s %8s\n" "input" "program ms" "cp ms" "dd ms" "loop ms" \
  "to cp" "to dd" "to loop" "program KiB" "cp KiB" "to cp"
for name in LARGE SMALL; do
  rm -f $name.DBF
  run "$program" $name.DB2 >/dev/null
  check $name
  : >p.times; : >c.times; : >d.times; : >l.times; : >cp.ratios; : >dd.ratios; : >loop.ratios; : >p.rss; : >c.rss
  for ((r = 0; r < rounds; ++r)); do
    rm -f $name.DBF DD.OUT CP.OUT LOOP.OUT
    set -- $(run "$program" $name.DB2)
    p=$1; echo "$2" >>p.rss
    set -- $(run cp $name.DB2 CP.OUT)
    c=$1; echo "$2" >>c.rss
    set -- $(run dd if=$name.DB2 of=DD.OUT bs=16k)
    d=$1
    set -- $(run "$loop" $name.DB2 LOOP.OUT)
    l=$1
    echo "$p" >>p.times; echo "$c" >>c.times; echo "$d" >>d.times; echo "$l" >>l.times
    ratio "$p" "$c" >>cp.ratios; ratio "$p" "$d" >>dd.ratios; ratio "$p" "$l" >>loop.ratios
  done
  check $name
  pr=$(median <p.rss) cr=$(median <c.rss)
  eval "${name}_cp=$(median <cp.ratios) ${name}_dd=$(median <dd.ratios) ${name}_loop=$(median <loop.ratios)"
  eval "${name}_rss=$pr"
  printf "%-10s %10s %10s %10s %10s %8.3f %8.3f %8.3f %12.0f %10.0f %8.3f\n" "$name warm" "$(median <p.times | ms)" \
    "$(median <c.times | ms)" "$(median <d.times | ms)" "$(median <l.times | ms)" "$(median <cp.ratios)" \
    "$(median <dd.ratios)" "$(median <loop.ratios)" "$pr" "$cr" "$(ratio "$pr" "$cr")"
done
rm -f DD.OUT CP.OUT LOOP.OUT

# Cold: the caches dropped before each run, the program and cp alternating.
cold_ratio="" cold_loop=""
if drop_caches 2>/dev/null; then
  : >p.times; : >c.times; : >l.times; : >cp.ratios; : >loop.ratios
  for ((r = 0; r < cold_rounds; ++r)); do
    rm -f LARGE.DBF CP.OUT LOOP.OUT
    drop_caches
    set -- $(run "$program" LARGE.DB2)
    p=$1
    drop_caches
    set -- $(run cp LARGE.DB2 CP.OUT)
    c=$1
    drop_caches
    set -- $(run "$loop" LARGE.DB2 LOOP.OUT)
    l=$1
    echo "$p" >>p.times; echo "$c" >>c.times; echo "$l" >>l.times
    ratio "$p" "$c" >>cp.ratios; ratio "$p" "$l" >>loop.ratios
  done
  check LARGE
  cold_ratio=$(median <cp.ratios) cold_loop=$(median <loop.ratios)
  printf "%-10s %10s %10s %10s %10s %8.3f %8s %8.3f   (%d rounds, caches dropped before each run)\n" "LARGE cold" \
    "$(median <p.times | ms)" "$(median <c.times | ms)" "-" "$(median <l.times | ms)" "$cold_ratio" "-" "$cold_loop" \
    "$cold_rounds"
  rm -f CP.OUT LOOP.OUT
else
  echo "LARGE cold: skipped, the caches cannot be dropped here (needs root: echo 3 > /proc/sys/vm/drop_caches)"
fi

huge_cp="" huge_loop="" huge_rss=""
if ((huge_rounds > 0)); then
  make_zeros HUGE.DB2 65535 65535
  : >p.times; : >c.times; : >l.times; : >cp.ratios; : >loop.ratios; : >rss.ratios; : >p.rss; : >c.rss
  # A run first, not timed, whose output is checked: the first run that
  # takes this much memory pays for it. Then each run starts with the other's
  # 4.3 GB written back (sync), so that it does not wait for them, and the
  # two take turns going first.
  run "$program" HUGE.DB2 >/dev/null
  check HUGE
  rm -f HUGE.DBF
  run_program() {
    sync
    set -- $(run "$program" HUGE.DB2)
    p=$1 pr=$2
    rm -f HUGE.DBF
  }
  run_cp() {
    sync
    set -- $(run cp --sparse=never HUGE.DB2 CP.OUT)
    c=$1 cr=$2
    rm -f CP.OUT
  }
  run_loop() {
    sync
    set -- $(run "$loop" HUGE.DB2 LOOP.OUT)
    l=$1
    rm -f LOOP.OUT
  }
  for ((r = 0; r < huge_rounds; ++r)); do
    case $((r % 3)) in
      0) run_program; run_cp; run_loop ;;
      1) run_cp; run_loop; run_program ;;
      2) run_loop; run_program; run_cp ;;
    esac
    echo "$p" >>p.times; echo "$c" >>c.times; echo "$l" >>l.times; echo "$pr" >>p.rss; echo "$cr" >>c.rss
    ratio "$p" "$c" >>cp.ratios; ratio "$p" "$l" >>loop.ratios; ratio "$pr" "$cr" >>rss.ratios
  done
  huge_cp=$(median <cp.ratios) huge_loop=$(median <loop.ratios) huge_rss=$(median <rss.ratios)
  printf "%-10s %10s %10s %10s %10s %8.3f %8s %8.3f %12.0f %10.0f %8.3f   (%d rounds, 65535 x 65535 bytes of zeros)\n" \
    "HUGE" "$(median <p.times | ms)" "$(median <c.times | ms)" "-" "$(median <l.times | ms)" "$huge_cp" "-" \
    "$huge_loop" "$(median <p.rss)" "$(median <c.rss)" "$huge_rss" "$huge_rounds"
else
  echo "HUGE: left out (HUGE_ROUNDS=0)"
fi

echo
awk -v w="$LARGE_cp" -v d="$LARGE_dd" -v wl="$LARGE_loop" -v c="$cold_ratio" -v cl="$cold_loop" -v l="$LARGE_rss" \
  -v s="$SMALL_rss" -v h="$huge_cp" -v hl="$huge_loop" -v hr="$huge_rss" 'BEGIN {
  ok = 1
  t = w <= 1.2; ok = ok && t
  printf "target: 64 MiB warm %.3f of cp (at most 1.2): %s\n", w, t ? "met" : "MISSED"
  t = d <= 1.15; ok = ok && t
  printf "target: 64 MiB warm %.3f of dd bs=16k (at most 1.15): %s\n", d, t ? "met" : "MISSED"
  t = wl <= 1.05; ok = ok && t
  printf "target: 64 MiB warm %.3f of the C loop (at most 1.05): %s\n", wl, t ? "met" : "MISSED"
  if (c != "") {
    t = c <= 1.1; ok = ok && t
    printf "target: 64 MiB cold %.3f of cp (at most 1.1): %s\n", c, t ? "met" : "MISSED"
    t = cl <= 1.05; ok = ok && t
    printf "target: 64 MiB cold %.3f of the C loop (at most 1.05): %s\n", cl, t ? "met" : "MISSED"
  }
  t = l <= s + 512; ok = ok && t
  printf "target: peak RSS %+d KiB from small to 64 MiB (at most +512, the copy buffer in it): %s\n", l - s,
    t ? "met" : "MISSED"
  if (h != "") {
    t = h <= 1.3; ok = ok && t
    printf "target: 4.3 GB %.3f of cp (at most 1.3): %s\n", h, t ? "met" : "MISSED"
    t = hl <= 1.05; ok = ok && t
    printf "target: 4.3 GB %.3f of the C loop (at most 1.05): %s\n", hl, t ? "met" : "MISSED"
    t = hr <= 1.3; ok = ok && t
    printf "target: 4.3 GB peak RSS %.3f of cp'"'"'s (at most 1.3): %s\n", hr, t ? "met" : "MISSED"
  }
  printf "targets: %s\n", ok ? "all met" : "MISSED"
  exit !ok
}'
