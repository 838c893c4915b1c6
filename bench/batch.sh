#!/usr/bin/env bash
# Times a whole folder converted in one run against a shell loop that runs
# the program once a file, a loop of cp over the same files
# and one `cp -t DEST` of them all. The folder holds FILES small real dBase II
# files: copies of tests/data/realdata/*.DB2 under distinct names (lower-case
# names with LOWER=1, so that every name is found through the directory
# listing). Each round runs the loops and the one run, in turn, on a fresh
# folder; the figures are medians of ROUNDS rounds, and the ratios are taken
# round by round (paired). The one run against one cp -t, two runs of well
# under a tenth of a second whose ratio is near its target, takes PAIRS
# rounds of its own, the two in turn first, so that neither always runs just
# after the other's writes. The one run's outputs must be the loop's and the expected
# conversions (bench_expected, the rule the test suites check against), byte
# for byte, and strace counts the directory listings of the one run.
# The one run on a terminal (script's pseudo-terminal) against the same run
# into a file, both under script, paired; a second run with -t that
# replaces FILES outputs against rsync -I of the inputs over copies of them
# (which also writes a temporary file and renames it), paired, and its system
# calls a file (strace, a run of FILES files less a run of one). Then one
# conversion in a folder of BIG names against one in a folder of 1,000,
# paired, the name as on disk and in another letter case, and the peak RSS of
# a batch of 1,000 names in the big folder, lower-case on disk and named in
# upper case. The targets, and the script fails when one is missed: the one
# run at most 1/10 of the loop's time and at most 1.15 times one cp -t; the
# folder listed at most once; the one run on a terminal at most 1.6 times the
# one into a file; the second run at most 16 system calls a file and at most
# 0.7 times rsync -I; one conversion among BIG names at most 10 times one
# among 1,000, and at most 1.5 times where the name is found in another
# letter case; the batch in the big folder below 10 MB.
#
# usage: bench/batch.sh [PROGRAM]   (default build-bench/upgrade_en)
# environment: FILES (default 1000), ROUNDS (default 15), PAIRS (default 41),
# LOWER (default 0),
# BIG (default 50000), MEASURE and EXPECTED (default
# build-bench/bench/bench_measure and bench_expected), TMPDIR (where the
# folders go).
# Build first: cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DUPGRADE_BENCHMARKS=ON &&
#              cmake --build build-bench --target upgrade_en bench_measure bench_expected
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
program=$(realpath "${1:-$root/build-bench/upgrade_en}")
measure=$(realpath "${MEASURE:-$root/build-bench/bench/bench_measure}")
expected=$(realpath "${EXPECTED:-$root/build-bench/bench/bench_expected}")
big=${BIG:-50000}
files=${FILES:-1000}
rounds=${ROUNDS:-15}
pairs=${PAIRS:-41}
lower=${LOWER:-0}
for tool in "$program" "$measure" "$expected"; do
  [ -x "$tool" ] || { echo "not found: $tool (build it first)" >&2; exit 1; }
done
command -v strace >/dev/null || { echo "strace not found (Debian: strace)" >&2; exit 1; }
command -v rsync >/dev/null || { echo "rsync not found (Debian: rsync)" >&2; exit 1; }
command -v script >/dev/null || { echo "script not found (Debian: bsdutils)" >&2; exit 1; }

work=$(mktemp -d "${TMPDIR:-/tmp}/upgrade-batch.XXXXXX")
trap 'rm -rf "$work"' EXIT
bin=$work/bin
mkdir -p "$bin" "$work/originals"
# The loops call the program by its name, as the README does.
ln -s "$program" "$bin/upgrade_en"
export PATH=$bin:$PATH

reals=("$root"/tests/data/realdata/*.DB2)
for ((i = 0; i < files; ++i)); do
  name=$(printf 'T%04d' "$i")
  [ "$lower" = 1 ] && name=$(printf 't%04d' "$i")
  cp "${reals[i % ${#reals[@]}]}" "$work/originals/$name.DB2"
done

# A loop that runs the program once a file, as a script may.
cat >"$work/loop.sh" <<'EOF'
for f in *.[Dd][Bb][Ff]; do
  [ -e "$f" ] || continue
  mv -n -- "$f" "$(printf '%s' "${f%%.*}" | tr a-z A-Z).DB2"
done
for f in *.[Dd][Bb]2; do
  [ -e "$f" ] || continue
  setsid -w upgrade_en "$f" </dev/null >>convert.log 2>&1 ||
    echo "$f: exit status $?" | tee -a convert.log >&2
done
EOF
cat >"$work/cp.sh" <<'EOF'
for f in *.[Dd][Bb]2; do
  cp -- "$f" "$f.copy"
done
EOF
cat >"$work/cpt.sh" <<'EOF'
mkdir DEST && cp -t DEST -- *.[Dd][Bb]2
EOF
cat >"$work/one.sh" <<'EOF'
setsid -w upgrade_en *.[Dd][Bb]2 </dev/null >>convert.log 2>&1
EOF
# The one run on a pseudo-terminal, and the same under script into a file
# (a session of its own has no terminal).
cat >"$work/tty.sh" <<'EOF'
script -qec 'upgrade_en *.[Dd][Bb]2' /dev/null </dev/null >/dev/null
EOF
cat >"$work/file.sh" <<'EOF'
script -qec 'setsid -w upgrade_en *.[Dd][Bb]2 </dev/null >>convert.log 2>&1' /dev/null </dev/null >/dev/null
EOF

median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

# time_in FOLDER SCRIPT: nanoseconds of sh SCRIPT run in a fresh copy of the
# originals; fails on a non-zero exit.
time_in() {
  local folder=$work/$1
  rm -rf "$folder"
  cp -r "$work/originals" "$folder"
  local out
  out=$(cd "$folder" && "$measure" sh "$work/$2")
  set -- $out
  [ "$3" = 0 ] || { echo "$2 exited with $3" >&2; exit 1; }
  echo "$1"
}

: >"$work/loop.times"; : >"$work/cp.times"; : >"$work/cpt.times"; : >"$work/one.times"
: >"$work/loop.ratios"; : >"$work/cp.ratios"; : >"$work/cpt.ratios"
for ((r = 0; r < rounds; ++r)); do
  l=$(time_in loop loop.sh)
  c=$(time_in cp cp.sh)
  o=$(time_in one one.sh)
  echo "$l" >>"$work/loop.times"; echo "$c" >>"$work/cp.times"; echo "$o" >>"$work/one.times"
  awk -v o="$o" -v l="$l" 'BEGIN { print o / l }' >>"$work/loop.ratios"
  awk -v o="$o" -v c="$c" 'BEGIN { print o / c }' >>"$work/cp.ratios"
done
for ((r = 0; r < pairs; ++r)); do
  if ((r % 2)); then
    t=$(time_in cpt cpt.sh)
    o=$(time_in one one.sh)
  else
    o=$(time_in one one.sh)
    t=$(time_in cpt cpt.sh)
  fi
  echo "$t" >>"$work/cpt.times"
  awk -v o="$o" -v t="$t" 'BEGIN { print o / t }' >>"$work/cpt.ratios"
done

# The one run's outputs are the loop's, and nothing else is left.
for input in "$work"/originals/*.DB2; do
  base=$(basename "$input" .DB2)
  output=$(printf '%s' "$base" | tr a-z A-Z).DBF
  cmp -s "$work/loop/$output" "$work/one/$output" || { echo "outputs differ: $output" >&2; exit 1; }
done
# expected_of I: the expected conversion of the I-th input's original.
for real in "${reals[@]}"; do
  "$expected" "$real" "$work/$(basename "$real").expected"
done
expected_of() { echo "$work/$(basename "${reals[$1 % ${#reals[@]}]}").expected"; }
for ((i = 0; i < files; ++i)); do
  name=$(printf 'T%04d' "$i")
  cmp -s "$(expected_of "$i")" "$work/one/$name.DBF" || { echo "not the expected conversion: $name.DBF" >&2; exit 1; }
done
[ "$(find "$work/one" -name '.*' -type f | wc -l)" = 0 ] || { echo "temporary files left" >&2; exit 1; }
[ "$(ls "$work/one" | wc -l)" = $((2 * files + 1)) ] || { echo "other files left by the one run" >&2; exit 1; }

# On a terminal and into a file, paired, each in a fresh folder.
: >"$work/tty.times"; : >"$work/file.times"; : >"$work/tty.ratios"
for ((r = 0; r < pairs; ++r)); do
  if ((r % 2)); then
    f=$(time_in file file.sh)
    t=$(time_in tty tty.sh)
  else
    t=$(time_in tty tty.sh)
    f=$(time_in file file.sh)
  fi
  echo "$t" >>"$work/tty.times"; echo "$f" >>"$work/file.times"
  awk -v t="$t" -v f="$f" 'BEGIN { print t / f }' >>"$work/tty.ratios"
done
for ((i = 0; i < files; ++i)); do
  name=$(printf 'T%04d' "$i")
  for folder in tty file; do
    cmp -s "$(expected_of "$i")" "$work/$folder/$name.DBF" || { echo "not the expected conversion: $folder/$name.DBF" >&2; exit 1; }
  done
done

# A second run that replaces every output of a first, into a target
# directory, against rsync -I over copies; both made once before.
rm -rf "$work/again"
cp -r "$work/originals" "$work/again"
mkdir "$work/again/OUT" "$work/again/SYNC"
(cd "$work/again" && setsid -w upgrade_en -t OUT *.[Dd][Bb]2 </dev/null >/dev/null 2>&1 && rsync -I *.[Dd][Bb]2 SYNC/)
# time_again COMMAND...: nanoseconds of COMMAND in that folder.
time_again() {
  local out
  out=$(cd "$work/again" && "$measure" "$@")
  set -- $out
  [ "$3" = 0 ] || { echo "the second run or rsync exited with $3" >&2; exit 1; }
  echo "$1"
}
cat >"$work/again.sh" <<'EOF'
setsid -w upgrade_en -t OUT *.[Dd][Bb]2 </dev/null >>convert.log 2>&1
EOF
cat >"$work/sync.sh" <<'EOF'
rsync -I *.[Dd][Bb]2 SYNC/
EOF
: >"$work/again.times"; : >"$work/sync.times"; : >"$work/again.ratios"
for ((r = 0; r < pairs; ++r)); do
  if ((r % 2)); then
    y=$(time_again sh "$work/sync.sh")
    a=$(time_again sh "$work/again.sh")
  else
    a=$(time_again sh "$work/again.sh")
    y=$(time_again sh "$work/sync.sh")
  fi
  echo "$a" >>"$work/again.times"; echo "$y" >>"$work/sync.times"
  awk -v a="$a" -v y="$y" 'BEGIN { print a / y }' >>"$work/again.ratios"
done
for ((i = 0; i < files; ++i)); do
  name=$(printf 'T%04d' "$i")
  cmp -s "$(expected_of "$i")" "$work/again/OUT/$name.DBF" || { echo "not the expected conversion: again/OUT/$name.DBF" >&2; exit 1; }
done
# System calls a file of the second run: all names, less the first alone.
calls_of() {
  (cd "$work/again" && strace -f -qq -o "$work/calls" upgrade_en -t OUT "$@" </dev/null >/dev/null 2>&1)
  wc -l <"$work/calls"
}
all_calls=$(calls_of $(cd "$work/again" && ls *.DB2))
one_calls=$(calls_of T0000.DB2)
calls_a_file=$(awk -v a="$all_calls" -v o="$one_calls" -v n="$files" 'BEGIN { printf "%.2f", (a - o) / (n - 1) }')

# Directory listings: opens of a directory for reading (the lookup's
# opendir), not the O_PATH handle of the folder each output is made in.
rm -rf "$work/traced"
cp -r "$work/originals" "$work/traced"
(cd "$work/traced" && strace -f -qq -e trace=openat,open -o "$work/trace" upgrade_en *.[Dd][Bb]2 </dev/null >/dev/null 2>&1)
listings=$(grep 'O_DIRECTORY' "$work/trace" | grep -vc 'O_PATH' || true)

# One conversion in a folder of many names: the input, named as on disk and
# in lower case, among empty fillers; the output's name is looked for too.
make_names() {
  local folder=$1 count=$2
  mkdir -p "$folder"
  cp "${reals[0]}" "$folder/T0000.DB2"
  (cd "$folder" && for ((i = 1; i < count; ++i)); do : >"f$i.db2"; done)
}
make_names "$work/names1000" 1000
make_names "$work/names$big" "$big"
: >"$work/single.small"; : >"$work/single.big"; : >"$work/single.ratios"
: >"$work/case.small"; : >"$work/case.big"; : >"$work/case.ratios"
for ((r = 0; r < rounds; ++r)); do
  rm -f "$work/names1000/T0000.DBF" "$work/names$big/T0000.DBF"
  set -- $(cd "$work/names1000" && "$measure" upgrade_en T0000.DB2)
  [ "$3" = 0 ] || { echo "one conversion among 1000 names exited with $3" >&2; exit 1; }
  s=$1
  set -- $(cd "$work/names$big" && "$measure" upgrade_en T0000.DB2)
  [ "$3" = 0 ] || { echo "one conversion among $big names exited with $3" >&2; exit 1; }
  b=$1
  echo "$s" >>"$work/single.small"; echo "$b" >>"$work/single.big"
  awk -v b="$b" -v s="$s" 'BEGIN { print b / s }' >>"$work/single.ratios"
  rm -f "$work/names1000/T0000.DBF" "$work/names$big/T0000.DBF"
  set -- $(cd "$work/names1000" && "$measure" upgrade_en t0000.db2)
  [ "$3" = 0 ] || { echo "one conversion in another case among 1000 names exited with $3" >&2; exit 1; }
  s=$1
  set -- $(cd "$work/names$big" && "$measure" upgrade_en t0000.db2)
  [ "$3" = 0 ] || { echo "one conversion in another case among $big names exited with $3" >&2; exit 1; }
  b=$1
  echo "$s" >>"$work/case.small"; echo "$b" >>"$work/case.big"
  awk -v b="$b" -v s="$s" 'BEGIN { print b / s }' >>"$work/case.ratios"
done
for folder in names1000 "names$big"; do
  cmp -s "$(expected_of 0)" "$work/$folder/T0000.DBF" || { echo "not the expected conversion: $folder/T0000.DBF" >&2; exit 1; }
done
# A batch of 1000 names in the big folder, lower-case on disk and named in
# upper case: the listing and its index for the whole folder.
batch_names=()
for ((i = 0; i < 1000; ++i)); do
  cp "${reals[i % ${#reals[@]}]}" "$work/names$big/t$(printf %04d "$i").db2"
  batch_names+=("T$(printf %04d "$i").DB2")
done
set -- $(cd "$work/names$big" && "$measure" upgrade_en "${batch_names[@]}")
[ "$3" = 0 ] || { echo "the batch among $big names exited with $3" >&2; exit 1; }
big_batch_rss=$2
for ((i = 0; i < 1000; ++i)); do
  name=T$(printf %04d "$i").DBF
  cmp -s "$(expected_of "$i")" "$work/names$big/$name" || { echo "not the expected conversion: names$big/$name" >&2; exit 1; }
done

ms() { awk '{ printf "%.1f", $1 / 1e6 }'; }
loop_ms=$(median <"$work/loop.times" | ms)
cp_ms=$(median <"$work/cp.times" | ms)
one_ms=$(median <"$work/one.times" | ms)
loop_ratio=$(median <"$work/loop.ratios")
cp_ratio=$(median <"$work/cp.ratios")
cpt_ms=$(median <"$work/cpt.times" | ms)
cpt_ratio=$(median <"$work/cpt.ratios")
single_ratio=$(median <"$work/single.ratios")
case_ratio=$(median <"$work/case.ratios")
tty_ratio=$(median <"$work/tty.ratios")
again_ratio=$(median <"$work/again.ratios")
echo "program: $program"
echo "folder:  $files real files ($( [ "$lower" = 1 ] && echo lower-case || echo upper-case ) names), $rounds rounds" \
  "($pairs against one cp -t), in $work"
echo
printf "%-28s %12s %16s\n" "way" "median ms" "one run / way"
printf "%-28s %12s %16.3f\n" "one run per file" "$loop_ms" "$loop_ratio"
printf "%-28s %12s %16.3f\n" "cp loop" "$cp_ms" "$cp_ratio"
printf "%-28s %12s %16.3f\n" "one cp -t DEST" "$cpt_ms" "$cpt_ratio"
printf "%-28s %12s %16s\n" "one run, all names" "$one_ms" "1"
echo
echo "one run on a terminal: $(median <"$work/tty.times" | ms) ms, into a file: $(median <"$work/file.times" | ms) ms" \
  "(both under script), ratio $tty_ratio"
echo "second run replacing $files outputs: $(median <"$work/again.times" | ms) ms, rsync -I:" \
  "$(median <"$work/sync.times" | ms) ms, ratio $again_ratio; $calls_a_file system calls a file"
echo "directory listings of the one run: $listings"
echo "one conversion among 1000 names: $(median <"$work/single.small" | ms) ms, among $big names:" \
  "$(median <"$work/single.big" | ms) ms, ratio $single_ratio"
echo "one conversion named in another case among 1000 names: $(median <"$work/case.small" | ms) ms, among $big" \
  "names: $(median <"$work/case.big" | ms) ms, ratio $case_ratio"
echo "peak RSS of 1000 names converted among $big: $big_batch_rss KiB"
echo
awk -v r="$loop_ratio" -v t="$cpt_ratio" -v n="$listings" -v s="$single_ratio" -v m="$big_batch_rss" -v b="$big" \
  -v c="$case_ratio" -v y="$tty_ratio" -v a="$again_ratio" -v k="$calls_a_file" 'BEGIN {
  ok = 1
  x = r <= 0.1; ok = ok && x
  printf "target: one run %.3f of the loop'"'"'s time (at most 0.100): %s\n", r, x ? "met" : "MISSED"
  x = t <= 1.15; ok = ok && x
  printf "target: one run %.3f of one cp -t (at most 1.15): %s\n", t, x ? "met" : "MISSED"
  x = n <= 1; ok = ok && x
  printf "target: folder listed %d time(s) (at most once): %s\n", n, x ? "met" : "MISSED"
  x = y <= 1.6; ok = ok && x
  printf "target: one run on a terminal %.3f of one into a file (at most 1.6): %s\n", y, x ? "met" : "MISSED"
  x = k <= 16; ok = ok && x
  printf "target: second run %.2f system calls a file (at most 16): %s\n", k, x ? "met" : "MISSED"
  x = a <= 0.7; ok = ok && x
  printf "target: second run %.3f of rsync -I (at most 0.7): %s\n", a, x ? "met" : "MISSED"
  x = s <= 10; ok = ok && x
  printf "target: one conversion among %d names %.2f of one among 1000 (at most 10): %s\n", b, s, x ? "met" : "MISSED"
  x = c <= 1.5; ok = ok && x
  printf "target: one conversion in another case among %d names %.2f of one among 1000 (at most 1.5): %s\n", b, c,
    x ? "met" : "MISSED"
  x = m < 10240; ok = ok && x
  printf "target: batch among %d names %d KiB (below 10 MB): %s\n", b, m, x ? "met" : "MISSED"
  printf "targets: %s\n", ok ? "all met" : "MISSED"
  exit !ok
}'
