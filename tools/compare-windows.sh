#!/usr/bin/env bash
# Runs the Linux and the Windows programs (the latter under Wine) on the same
# inputs and requires the same results byte for byte: the files they leave,
# the dialogue on the standard output, the standard error and the exit
# status.
#   tools/compare-windows.sh LINUX_BUILD WINDOWS_BUILD [DATA_DIR]
# DATA_DIR holds real dBase II files; every file in it but *.md is a case.
# Both run without a controlling terminal (setsid) and with the standard
# output a file, so the dialogue is the plain text there.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(dirname "$here")
linux=$(cd "$1" && pwd)
windows=$(cd "$2" && pwd)
data=${3:-}
export UPGRADE_WINEPREFIX="$windows/wine-prefix"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cases=0
failures=0

# run_case LABEL INPUT_FILE NAME_ON_DISK [ARGUMENT|-] [STDIN_FILE]
# Puts INPUT_FILE into an empty folder as NAME_ON_DISK, runs both programs
# there with ARGUMENT (none for "-") and compares.
run_case() {
  local label=$1 input=$2 disk_name=$3 argument=${4:--} stdin=${5:-/dev/null}
  local language
  # One side's run of the case, in a fresh folder: its status, streams and files.
  run_side() {
    local side=$1
    local dir="$work/$side"
    rm -rf "$dir" && mkdir -p "$dir"
    if [ -n "$input" ]; then
      mkdir -p "$(dirname "$dir/$disk_name")"
      cp "$input" "$dir/$disk_name"
    fi
    local program=("$linux/upgrade_$language")
    [ $side = windows ] && program=("$here/wine-run.sh" "$windows/upgrade_$language.exe")
    [ "$argument" != - ] && program+=("$argument")
    local status=0
    (cd "$dir" && setsid -w "${program[@]}" <"$stdin" >"$work/$side.out" 2>"$work/$side.err") || status=$?
    echo "$status" >"$work/$side.status"
    # What the run left in its folder, and each file's bytes.
    (cd "$dir" && find . -type f | sort | while read -r f; do echo "$f"; od -An -tx1 -v "$f"; done) \
      >"$work/$side.files"
  }
  for language in en de; do
    run_side linux
    run_side windows
    cases=$((cases + 1))
    # A Wine that fails to start the program (seen once in many runs, under
    # load: the status 1 of a refusal, and nothing written) is Wine's, not
    # the program's: a case that differs is run once more, and counts only
    # if it differs again. Both attempts are shown.
    if ! same_results; then
      echo "differed once: $label, upgrade_$language; standard error of the Windows run:" >&2
      head -c 2000 "$work/windows.err" >&2 || true
      run_side windows
    fi
    if ! same_results; then
      local what
      for what in status out err files; do
        if ! cmp -s "$work/linux.$what" "$work/windows.$what"; then
          echo "DIFFERENT ($what): $label, upgrade_$language" >&2
          diff <(head -c 2000 "$work/linux.$what") <(head -c 2000 "$work/windows.$what") | head -20 >&2 || true
        fi
      done
      failures=$((failures + 1))
    fi
  done
}

# Whether the two sides' results of the last case are the same.
same_results() {
  local what
  for what in status out err files; do
    cmp -s "$work/linux.$what" "$work/windows.$what" || return 1
  done
}

sample="$root/examples/CUSTOMERS.DB2"
run_case "sample" "$sample" CUSTOMERS.DB2 CUSTOMERS.DB2
run_case "sample, lower-case name" "$sample" CUSTOMERS.DB2 customers.db2
run_case "name that finds no file" "$sample" CUSTOMERS.DB2 MISSING.DB2
run_case "input named .DBF" "$sample" OLD.DBF OLD.DBF
run_case "device name" "" "" NUL.DB2
run_case "name with spaces in a folder with spaces" "$sample" "Old Files/My Ledger.db2" "old files/my ledger.db2"
run_case "UTF-8 name in another case" "$sample" "Müller.db2" "MüLLER.DB2"
run_case "--help" "" "" --help
run_case "--version" "" "" --version
printf 'customers.db2\r' >"$work/typed"
run_case "name from standard input" "$sample" CUSTOMERS.DB2 - "$work/typed"
# Typed names are code page 437: the UTF-8 ü typed becomes 0x81, which finds
# the name on disk.
printf 'm\303\274ller.db2\r' >"$work/typed-umlaut"
run_case "typed name with an umlaut" "$sample" "Müller.DB2" - "$work/typed-umlaut"
{ printf '\r'; cat "$sample"; } >"$work/piped"
run_case "database from standard input" "" "" - "$work/piped"
if [ -n "$data" ] && [ ! -d "$data" ]; then
  echo "no real dBase II files at $data: only the sample and the made-up cases are compared"
elif [ -n "$data" ]; then
  for f in "$data"/*; do
    case "$f" in *.md) continue ;; esac
    [ -f "$f" ] || continue
    run_case "$(basename "$f")" "$f" "$(basename "$f")" "$(basename "$f")"
  done
fi
"$here/wine-run.sh" --stop
echo "compared $cases runs of the Linux and Windows programs: $failures different"
[ "$failures" = 0 ]
