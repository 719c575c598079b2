#!/usr/bin/env bash
# Sets up the machine, then builds and runs every test twice: in the release
# build and in the AddressSanitizer + UndefinedBehaviorSanitizer build.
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
exit $status
