#!/usr/bin/env bash
# Cross-compiles the core folders (expr fractal render deep picture) and
# their tests that need no Qt for 64-bit Windows with Debian's MinGW-w64,
# with a GoogleTest built from Debian's sources by the same compiler, and
# runs the tests under Wine (headless, a Wine folder inside build/mingw),
# each test program through scripts/wine-run.sh, which tells a failure of
# Wine from a failed test. Debian has no MPFR for MinGW-w64: deep/ builds
# here without it, only its parts that need none (the extended-exponent
# type, the approximation table) and their tests, and a deep view is drawn
# with doubles. The test command runs it; by hand: bash scripts/windows-test.sh
set -euo pipefail
cd "$(dirname "$0")/.."

for tool in x86_64-w64-mingw32-g++-posix wine; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    echo "$tool is missing: bash scripts/setup.sh installs g++-mingw-w64-x86-64-posix, googletest and wine" >&2
    exit 1
  fi
done
if [ ! -f /usr/src/googletest/CMakeLists.txt ]; then
  echo "GoogleTest's sources are missing: bash scripts/setup.sh installs googletest" >&2
  exit 1
fi

build=build/mingw
prefix="$PWD/$build/wineprefix"
# Start the Wine folder's server for the whole run and make the folder once,
# before anything runs in parallel: test programs started at the same moment
# on a Wine folder that does not exist yet race to create it and its server,
# and some of them fail.
mkdir -p "$prefix"
wine_env=(env -u DISPLAY -u WAYLAND_DISPLAY WINEPREFIX="$prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=")
"${wine_env[@]}" wineserver -k 2>/dev/null || true
"${wine_env[@]}" wineserver -p
trap '"${wine_env[@]}" wineserver -k 2>/dev/null || true' EXIT
"${wine_env[@]}" wineboot -i >/dev/null 2>&1
cmake -G Ninja -S . -B "$build" -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake -DCMAKE_BUILD_TYPE=Release \
  -DZENTAVO_BUILD_GUI=OFF -DZENTAVO_BUILD_BENCH=OFF -DZENTAVO_GTEST_SOURCE_DIR=/usr/src/googletest >/dev/null
cmake --build "$build" -j "$(nproc)"

status=0
# The report (build/.../ctest-junit.xml) gives the test command its counts.
ctest --test-dir "$build" -j "$(nproc)" --output-on-failure --no-tests=error \
  --output-junit "$PWD/$build/ctest-junit.xml" || status=1
exit $status
