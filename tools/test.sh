#!/usr/bin/env bash
# The test command, in stages (a plain build makes the two programs only; each
# stage builds what it tests):
#   tools/test.sh [STAGE]
#   quick     the Release build with the tests; the unit and end-to-end suites
#   release   the Release build with the tests and benchmarks; every suite
#             (unit, e2e, faults, compat, install)
#   sanitize  the unit and fault tests with AddressSanitizer and
#             UndefinedBehaviorSanitizer
#   portable  the Release build of the portable POSIX host (POSIX calls only,
#             UPGRADE_PORTABLE_POSIX) with the tests; the unit, end-to-end
#             and fault suites
#   fuzz      a bounded fuzz run of the conversion (30 s)
#   windows   the cross-build with mingw-w64, its tests under Wine, and the
#             Windows programs against the Linux ones
#   all       release, sanitize, portable, fuzz and windows: the default, and
#             what CI runs
#
# Each stage needs the Debian packages of its section in
# tools/test-packages.txt. Run as root, the test command installs the missing
# ones. Otherwise a stage named on the command line fails without them, and so
# does every stage of `all` in CI (CI=true); elsewhere `all` skips a stage
# that lacks them, saying so, and runs the quick suites in place of release.
# UPGRADE_JOBS sets the number of build and test jobs (default: nproc).
set -euo pipefail
cd "$(dirname "$0")/.."

stage=${1:-all}
case $stage in
  quick | release | sanitize | portable | fuzz | windows) stages=$stage ;;
  all) stages="release sanitize portable fuzz windows" ;;
  *)
    echo "usage: tools/test.sh [quick|release|sanitize|portable|fuzz|windows|all]" >&2
    exit 2
    ;;
esac
# A missing package fails the run, or skips its stage.
strict=false
if [ "$stage" != all ] || [ "${CI:-}" = true ]; then strict=true; fi

jobs=${UPGRADE_JOBS:-$(nproc)}

# The packages listed under [STAGE].
packages_of() {
  awk -v section="[$1]" '/^\[/ { inside = ($1 == section); next } inside && NF && !/^#/ { print $1 }' \
    tools/test-packages.txt
}
# Those of them not installed, on one line.
missing_of() {
  local p missing=""
  for p in $(packages_of "$1"); do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing="$missing $p"
  done
  echo "${missing# }"
}

if [ "$(id -u)" = 0 ]; then
  missing=""
  for s in $stages; do missing="$missing $(missing_of "$s")"; done
  missing=$(echo $missing | tr ' ' '\n' | sort -u | tr '\n' ' ')
  if [ -n "${missing// /}" ]; then
    apt-get update -qq
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq $missing
  fi
fi

run=""
skipped=""
for s in $stages; do
  missing=$(missing_of "$s")
  if [ -z "$missing" ]; then
    run="$run $s"
  elif ! $strict && [ "$s" != quick ] && { [ "$s" != release ] || [ -z "$(missing_of quick)" ]; }; then
    echo "== $s: skipped, it needs the Debian packages: $missing" >&2
    echo "   (install them with: sudo apt-get install -y $missing)" >&2
    skipped="$skipped $s"
    # Without the packages of every suite, the unit and end-to-end suites run.
    if [ "$s" = release ]; then
      echo "   (the quick stage, the unit and end-to-end suites, runs in its place)" >&2
      run="$run quick"
    fi
  else
    echo "The $s stage needs these Debian packages. Install them with:" >&2
    echo "  sudo apt-get install -y $missing" >&2
    exit 1
  fi
done

# What a stage leaves running or lying around goes when the script ends, also
# on a failure.
fuzz_corpus=""
wine_started=false
cleanup() {
  [ -n "$fuzz_corpus" ] && rm -rf "$fuzz_corpus"
  if $wine_started; then UPGRADE_WINEPREFIX="$PWD/build-windows/wine-prefix" tools/wine-run.sh --stop; fi
}
trap cleanup EXIT

# The Linux Release tree, build/: with every test library required, or with
# the tests only (those whose libraries are missing are left out).
linux_tree=""
configure_linux() {
  if [ "$1" = release ]; then
    cmake -S . -B build -DUPGRADE_WERROR=ON -DCMAKE_BUILD_TYPE=Release -DUPGRADE_TESTS=ON -DUPGRADE_BENCHMARKS=ON \
      -DUPGRADE_REQUIRE_TEST_LIBRARIES=ON >/dev/null
  else
    cmake -S . -B build -DUPGRADE_WERROR=ON -DCMAKE_BUILD_TYPE=Release -DUPGRADE_TESTS=ON -DUPGRADE_BENCHMARKS=OFF \
      -DUPGRADE_REQUIRE_TEST_LIBRARIES=OFF >/dev/null
  fi
  linux_tree=$1
}

stage_quick() {
  echo "== build and test (Release): unit and end-to-end suites"
  configure_linux quick
  cmake --build build -j "$jobs" --target upgrade_de upgrade_en unit_tests engine_alone_tests fault_tests e2e_tests
  # The dialogue tests of the Windows programs run in the windows stage.
  ctest --test-dir build --output-on-failure -j "$jobs" -L 'unit|e2e' -E 'WindowsConsole'
}

stage_release() {
  echo "== build and test (Release): every suite"
  configure_linux release
  cmake --build build -j "$jobs"
  # The dialogue tests of the Windows programs run in the windows stage,
  # once the .exe is built.
  ctest --test-dir build --output-on-failure -j "$jobs" -E 'WindowsConsole'
}

stage_sanitize() {
  echo "== unit tests with AddressSanitizer and UndefinedBehaviorSanitizer"
  cmake -S . -B build-sanitize -DUPGRADE_WERROR=ON -DCMAKE_BUILD_TYPE=Debug -DUPGRADE_SANITIZE=ON -DUPGRADE_TESTS=ON \
    -DUPGRADE_BENCHMARKS=OFF >/dev/null
  cmake --build build-sanitize -j "$jobs" --target unit_tests engine_alone_tests fault_tests fault_program_tests
  ctest --test-dir build-sanitize --output-on-failure -j "$jobs" -L 'unit|faults'
}

stage_portable() {
  echo "== build and test (Release) of the portable POSIX host: unit, end-to-end and fault suites"
  cmake -S . -B build-portable -DUPGRADE_WERROR=ON -DCMAKE_BUILD_TYPE=Release -DUPGRADE_PORTABLE_POSIX=ON \
    -DUPGRADE_TESTS=ON -DUPGRADE_BENCHMARKS=OFF >/dev/null
  cmake --build build-portable -j "$jobs" --target upgrade_de upgrade_en unit_tests engine_alone_tests fault_tests \
    fault_program_tests e2e_tests
  ctest --test-dir build-portable --output-on-failure -j "$jobs" -L 'unit|e2e|faults' -E 'WindowsConsole'
}

stage_fuzz() {
  echo "== bounded fuzz run of the conversion (30 s)"
  cmake -S . -B build-fuzz -DUPGRADE_WERROR=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ -DUPGRADE_FUZZ=ON \
    -DUPGRADE_BENCHMARKS=OFF >/dev/null
  cmake --build build-fuzz -j "$jobs" --target conversion_fuzzer
  # The fuzzer adds what it finds to its corpus: it works on a copy, so that
  # the repository stays as it is. An input that fails is kept in build-fuzz/.
  fuzz_corpus=$(mktemp -d)
  cp tests/fuzz/corpus/* tests/data/realdata/*.DB2 "$fuzz_corpus"/
  build-fuzz/tests/fuzz/conversion_fuzzer -max_total_time=30 -max_len=40000 -print_final_stats=1 \
    -artifact_prefix=build-fuzz/ "$fuzz_corpus"
}

stage_windows() {
  echo "== Windows: cross-build with mingw-w64, tests under Wine"
  # The unit and in-process fault tests run as .exe under Wine; the suites
  # that need POSIX mechanics are not built (configuring lists them, with the
  # reason). Then the .exe and the Linux program must give the same results
  # on the sample and on the real dBase II files: the Linux programs and the
  # end-to-end tests, which drive the .exe's dialogue, come from build/.
  if [ -z "$linux_tree" ] && [ ! -f build/CMakeCache.txt ]; then configure_linux quick; fi
  cmake --build build -j "$jobs" --target upgrade_de upgrade_en e2e_tests
  local real_data=$PWD/tests/data/realdata
  # The wine server that the runs share ends with this script.
  wine_started=true
  cmake -S . -B build-windows -DUPGRADE_WERROR=ON -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake -DCMAKE_BUILD_TYPE=Release \
    -DUPGRADE_REQUIRE_TEST_LIBRARIES=ON -DCMAKE_CROSSCOMPILING_EMULATOR="$PWD/tools/wine-run.sh" |
    { grep '^-- Windows build:' || true; }
  cmake --build build-windows -j "$jobs"
  UPGRADE_WINEPREFIX="$PWD/build-windows/wine-prefix" tools/wine-run.sh cmd /c exit  # makes the prefix once
  ctest --test-dir build-windows --output-on-failure -j "$jobs"
  tools/compare-windows.sh build build-windows "$real_data"
  # The dialogue of the .exe on a pseudo-terminal, through Wine's console.
  # The tests start together: a wine server runs already, so that none of
  # them waits for its start (the comparison ends it).
  UPGRADE_WINEPREFIX="$PWD/build-windows/wine-prefix" tools/wine-run.sh cmd /c exit
  UPGRADE_WINDOWS_BUILD="$PWD/build-windows" ctest --test-dir build --output-on-failure -j "$jobs" -R 'WindowsConsole'
}

for s in $run; do "stage_$s"; done
if [ -n "$skipped" ]; then
  echo "== skipped for want of packages:$skipped" >&2
fi
