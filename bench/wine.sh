#!/usr/bin/env bash
# Times upgrade_en.exe under Wine on a folder of SMALL and of LARGE small real
# files (copies of tests/data/realdata/TENANT.DB2, T00000.DB2 ..., named by a
# wildcard that the program expands), and beside it bench/wine_calls.c, a
# minimal Windows program that makes the same Win32 calls a file and nothing
# else, on the same folders. Wine answers a name that a folder does not hold
# (the new output's, the temporary file's) by reading the whole folder, so
# that each such call costs in proportion to the folder's size and a run over
# a folder grows with its square; the minimal program shows how much of the
# growth is the calls'. Each run is on a fresh copy of the folder, one run
# each (the large ones take minutes); every output is checked against the
# expected conversion. The target, and the script fails when it is missed:
# LARGE files at most 12 times SMALL (for 10 times the files), or the
# program's growth at most 1.15 times the minimal program's (the rest is
# Wine's).
#
# usage: bench/wine.sh [WINDOWS_BUILD]   (default build-windows, which holds
#        upgrade_en.exe and its Wine prefix)
# environment: SMALL (default 1000), LARGE (default 10000), MEASURE and
# EXPECTED (default build-bench/bench/bench_measure and bench_expected), CC
# (default: the mingw-w64 C compiler that cmake/mingw-w64-x86_64.cmake names),
# TMPDIR (where the folders go).
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
windows_build=$(realpath "${1:-$root/build-windows}")
measure=$(realpath "${MEASURE:-$root/build-bench/bench/bench_measure}")
expected=$(realpath "${EXPECTED:-$root/build-bench/bench/bench_expected}")
small=${SMALL:-1000}
large=${LARGE:-10000}
exe=$windows_build/upgrade_en.exe
for tool in "$measure" "$expected"; do
  [ -x "$tool" ] || { echo "not found: $tool (build it first)" >&2; exit 1; }
done
[ -f "$exe" ] || { echo "not found: $exe (build the Windows programs first)" >&2; exit 1; }
cc=${CC:-}
if [ -z "$cc" ]; then
  for c in x86_64-w64-mingw32-gcc-posix x86_64-w64-mingw32-gcc; do
    command -v "$c" >/dev/null && { cc=$c; break; }
  done
fi
[ -n "$cc" ] || { echo "no mingw-w64 C compiler (Debian: g++-mingw-w64-x86-64-posix)" >&2; exit 1; }
export UPGRADE_WINEPREFIX=$windows_build/wine-prefix
wine_run=$root/tools/wine-run.sh

work=$(mktemp -d "${TMPDIR:-/tmp}/upgrade-wine.XXXXXX")
trap 'rm -rf "$work"; "$wine_run" --stop' EXIT
"$cc" -O2 -o "$work/wine_calls.exe" "$root/bench/wine_calls.c"
real=$root/tests/data/realdata/TENANT.DB2
"$expected" "$real" "$work/expected"

# fill FOLDER COUNT: the inputs.
fill() {
  rm -rf "$1"
  mkdir -p "$1"
  (cd "$1" && for ((i = 0; i < $2; ++i)); do cp "$real" "$(printf 'T%05d.DB2' "$i")"; done)
}
# check FOLDER COUNT: every output is the expected conversion.
check() {
  for ((i = 0; i < $2; ++i)); do
    name=$(printf 'T%05d.DBF' "$i")
    cmp -s "$work/expected" "$1/$name" || { echo "not the expected conversion: $1/$name" >&2; exit 1; }
  done
}
# timed FOLDER COMMAND...: nanoseconds of COMMAND in FOLDER under Wine.
timed() {
  local folder=$1
  shift
  local out
  out=$(cd "$folder" && "$measure" "$wine_run" "$@" </dev/null 2>/dev/null)
  set -- $out
  [ "$3" = 0 ] || { echo "exit status $3 in $folder" >&2; exit 1; }
  echo "$1"
}

"$wine_run" "$work/wine_calls.exe" 0 "$work/expected" # the prefix and the wine server, once
declare -A seconds
for count in "$small" "$large"; do
  fill "$work/program" "$count"
  seconds[program$count]=$(timed "$work/program" "$exe" '*.DB2')
  check "$work/program" "$count"
  fill "$work/calls" "$count"
  seconds[calls$count]=$(timed "$work/calls" "$work/wine_calls.exe" "$count" "$work/expected")
  check "$work/calls" "$count"
done

s() { awk -v n="$1" 'BEGIN { printf "%.2f", n / 1e9 }'; }
p_small=${seconds[program$small]} p_large=${seconds[program$large]}
c_small=${seconds[calls$small]} c_large=${seconds[calls$large]}
echo "program: $exe under Wine ($(wine --version 2>/dev/null || echo wine)), in $work"
echo
printf "%-34s %12s %12s %10s\n" "run" "$small files" "$large files" "growth"
printf "%-34s %12s %12s %10.2f\n" "upgrade_en.exe '*.DB2'" "$(s "$p_small") s" "$(s "$p_large") s" \
  "$(awk -v a="$p_large" -v b="$p_small" 'BEGIN { print a / b }')"
printf "%-34s %12s %12s %10.2f\n" "wine_calls.exe (the same calls)" "$(s "$c_small") s" "$(s "$c_large") s" \
  "$(awk -v a="$c_large" -v b="$c_small" 'BEGIN { print a / b }')"
printf "%-34s %12.3f %12.3f\n" "program / calls" "$(awk -v a="$p_small" -v b="$c_small" 'BEGIN { print a / b }')" \
  "$(awk -v a="$p_large" -v b="$c_large" 'BEGIN { print a / b }')"
echo
awk -v ps="$p_small" -v pl="$p_large" -v cs="$c_small" -v cl="$c_large" -v n="$small" -v m="$large" 'BEGIN {
  growth = pl / ps; calls = cl / cs
  direct = growth <= 12
  wines = growth <= 1.15 * calls
  printf "target: %d files %.2f times %d (at most 12): %s\n", m, growth, n, direct ? "met" : "missed"
  printf "target: the program grows %.2f times as the same calls alone (at most 1.15, the rest Wine'"'"'s): %s\n",
    growth / calls, wines ? "met" : "missed"
  printf "targets: %s\n", direct || wines ? "met" : "MISSED"
  exit !(direct || wines)
}'
