#!/usr/bin/env bash
# Installs what the tests need, builds with the tests and benchmarks (a plain
# build makes the two programs only), and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."

missing=""
for p in $(grep -v '^#' tools/test-packages.txt); do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing="$missing $p"
done
if [ -n "$missing" ]; then
  if [ "$(id -u)" = 0 ]; then
    apt-get update -qq
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq $missing
  else
    echo "The tests need these Debian packages. Install them with:" >&2
    echo "  sudo apt-get install -y $missing" >&2
    exit 1
  fi
fi

jobs=$(nproc)

echo "== build and test (Release)"
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DUPGRADE_TESTS=ON -DUPGRADE_BENCHMARKS=ON \
  -DUPGRADE_REQUIRE_TEST_LIBRARIES=ON >/dev/null
cmake --build build -j "$jobs"
# The dialogue tests of the Windows programs run in the Windows stage below,
# once the .exe is built.
ctest --test-dir build --output-on-failure -j "$jobs" -E 'WindowsConsole'

echo "== unit tests with AddressSanitizer and UndefinedBehaviorSanitizer"
cmake -S . -B build-sanitize -DCMAKE_BUILD_TYPE=Debug -DUPGRADE_SANITIZE=ON -DUPGRADE_TESTS=ON \
  -DUPGRADE_BENCHMARKS=OFF >/dev/null
cmake --build build-sanitize -j "$jobs" --target unit_tests engine_alone_tests fault_tests fault_program_tests
ctest --test-dir build-sanitize --output-on-failure -j "$jobs" -L 'unit|faults'

echo "== bounded fuzz run of the conversion (30 s)"
cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ -DUPGRADE_FUZZ=ON \
  -DUPGRADE_BENCHMARKS=OFF >/dev/null
cmake --build build-fuzz -j "$jobs" --target conversion_fuzzer
# The fuzzer adds what it finds to its corpus: it works on a copy, so that the
# repository stays as it is. An input that fails is kept in build-fuzz/.
fuzz_corpus=$(mktemp -d)
trap 'rm -rf "$fuzz_corpus"' EXIT
cp tests/fuzz/corpus/* tests/data/realdata/*.DB2 "$fuzz_corpus"/
build-fuzz/tests/fuzz/conversion_fuzzer -max_total_time=30 -max_len=40000 -print_final_stats=1 \
  -artifact_prefix=build-fuzz/ "$fuzz_corpus"

echo "== Windows: cross-build with mingw-w64, tests under Wine"
# The unit and in-process fault tests run as .exe under Wine; the suites that
# need POSIX mechanics are not built (configuring lists them, with the
# reason). Then the .exe
# and the Linux program must give the same results on the sample and on the
# real dBase II files.
real_data=$PWD/tests/data/realdata
# The wine server that the runs share ends with this script, also on a failure.
trap 'rm -rf "$fuzz_corpus"; UPGRADE_WINEPREFIX="$PWD/build-windows/wine-prefix" tools/wine-run.sh --stop' EXIT
cmake -S . -B build-windows -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake -DCMAKE_BUILD_TYPE=Release \
  -DUPGRADE_REQUIRE_TEST_LIBRARIES=ON -DCMAKE_CROSSCOMPILING_EMULATOR="$PWD/tools/wine-run.sh" >/dev/null
cmake --build build-windows -j "$jobs"
UPGRADE_WINEPREFIX="$PWD/build-windows/wine-prefix" tools/wine-run.sh cmd /c exit  # makes the prefix once
ctest --test-dir build-windows --output-on-failure -j "$jobs"
tools/compare-windows.sh build build-windows "$real_data"
# The dialogue of the .exe on a pseudo-terminal, through Wine's console. The
# tests start together: a wine server runs already, so that none of them
# waits for its start (the comparison ends it).
UPGRADE_WINEPREFIX="$PWD/build-windows/wine-prefix" tools/wine-run.sh cmd /c exit
UPGRADE_WINDOWS_BUILD="$PWD/build-windows" ctest --test-dir build --output-on-failure -j "$jobs" -R 'WindowsConsole'
