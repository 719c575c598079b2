#!/usr/bin/env bash
# Sets up the machine, then builds and runs every test twice: in the release
# build and in the AddressSanitizer + UndefinedBehaviorSanitizer build. Then
# the core and its tests cross-built for Windows, run under Wine, and each
# fuzz harness for a few seconds on its checked-in corpus. Any part that
# fails fails the run.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh

jobs=$(nproc)
status=0
for preset in release sanitize; do
  echo "=== ${preset}: configure and build"
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" -j "$jobs"
done

echo "=== release: tests"
ctest --preset release -j "$jobs" || status=1
echo "=== sanitize: tests"
ctest --preset sanitize -j "$jobs" || status=1

echo "=== windows: the core and its tests built with MinGW-w64, run under Wine"
bash scripts/windows-test.sh || status=1

echo "=== fuzz: every harness, 3 s each from its corpus"
bash scripts/fuzz.sh 3 || status=1
exit $status
