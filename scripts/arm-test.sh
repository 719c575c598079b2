#!/usr/bin/env bash
# Cross-compiles the core folders (expr fractal render deep picture) and
# their tests that need no Qt for 64-bit ARM Linux with Debian's
# g++-aarch64-linux-gnu, with a GoogleTest built from Debian's sources by the
# same compiler, and runs the tests under qemu-aarch64 with Debian's ARM
# libraries (/usr/aarch64-linux-gnu) as their root. No x86 intrinsics build
# there: this proves the portable kernels against the plain loop. The deep
# zoom's MPFR is Debian's multiarch libmpfr-dev:arm64 (the arm64
# architecture added to the machine's package system, as scripts/setup.sh
# does), so deep/ and its tests build whole. PNG is left out, as in the
# Windows build. The test command runs it; by hand: bash scripts/arm-test.sh
set -euo pipefail
cd "$(dirname "$0")/.."

for tool in aarch64-linux-gnu-g++ qemu-aarch64; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    echo "$tool is missing: bash scripts/setup.sh installs g++-aarch64-linux-gnu, googletest and qemu-user" >&2
    exit 1
  fi
done
if [ ! -f /usr/src/googletest/CMakeLists.txt ]; then
  echo "GoogleTest's sources are missing: bash scripts/setup.sh installs googletest" >&2
  exit 1
fi
if [ ! -f /usr/lib/aarch64-linux-gnu/libmpfr.so ] || [ ! -f /usr/include/aarch64-linux-gnu/gmp.h ]; then
  echo "The ARM MPFR is missing: bash scripts/setup.sh adds the arm64 architecture and installs libmpfr-dev:arm64" >&2
  exit 1
fi

build=build/aarch64
cmake -G Ninja -S . -B "$build" -DCMAKE_TOOLCHAIN_FILE=cmake/aarch64-linux-gnu.cmake -DCMAKE_BUILD_TYPE=Release \
  -DZENTAVO_BUILD_GUI=OFF -DZENTAVO_BUILD_BENCH=OFF -DZENTAVO_GTEST_SOURCE_DIR=/usr/src/googletest \
  -DCMAKE_DISABLE_FIND_PACKAGE_PNG=ON >/dev/null
# A build without MPFR would pass while leaving the deep zoom's MPFR part
# and its tests out.
if ! grep -q '^MPFR_LIBRARY:FILEPATH=/usr/lib/aarch64-linux-gnu/' "$build/CMakeCache.txt"; then
  echo "The ARM build did not find the ARM MPFR in /usr/lib/aarch64-linux-gnu" >&2
  exit 1
fi
cmake --build "$build" -j "$(nproc)"

status=0
# The report (build/.../ctest-junit.xml) gives the test command its counts.
ctest --test-dir "$build" -j "$(nproc)" --output-on-failure --no-tests=error \
  --output-junit "$PWD/$build/ctest-junit.xml" || status=1
exit $status
