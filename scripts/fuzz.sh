#!/usr/bin/env bash
# Builds the libFuzzer harnesses of the core (fuzz/) with clang, AddressSanitizer
# and UndefinedBehaviorSanitizer in build/fuzz, then runs each one in turn,
# starting from its checked-in seeds (fuzz/corpus/<harness>/).
#
#   bash scripts/fuzz.sh [SECONDS] [JOBS]
#       SECONDS per harness, 60 unless given; JOBS fuzzing processes per
#       harness (libFuzzer's -jobs/-workers), 1 unless given.
#
# The test command runs it with a few seconds as a regression run. New
# inputs go to build/fuzz/corpus/<harness>/ (the checked-in seeds stay as
# they are); an input that breaks a harness is kept as
# build/fuzz/artifacts/<harness>/crash-... and makes the run fail. Replay
# one with: build/fuzz/fuzz/<harness>_fuzz FILE. The last line counts the
# harnesses: "N passed, N failed".
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${1:-60}
jobs=${2:-1}
for value in "$seconds" "$jobs"; do
  if [[ ! $value =~ ^[1-9][0-9]*$ ]]; then
    echo "usage: bash scripts/fuzz.sh [SECONDS] [JOBS] (whole numbers above 0)" >&2
    exit 2
  fi
done

compiler=$(command -v clang++-14 || true)
if [ -z "$compiler" ]; then
  echo "clang++-14 is missing: bash scripts/setup.sh installs clang-14 and libclang-rt-14-dev" >&2
  exit 1
fi

build=build/fuzz
cmake -G Ninja -S . -B "$build" -DCMAKE_CXX_COMPILER="$compiler" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DZENTAVO_BUILD_GUI=OFF -DZENTAVO_BUILD_BENCH=OFF -DZENTAVO_BUILD_TESTS=OFF -DZENTAVO_BUILD_FUZZ=ON >/dev/null
cmake --build "$build" -j "$(nproc)"

export ASAN_OPTIONS=${ASAN_OPTIONS:-halt_on_error=1:abort_on_error=1:detect_leaks=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-halt_on_error=1:print_stacktrace=1}

status=0
passed=0
failed_harnesses=0
for seeds in fuzz/corpus/*/; do
  harness=$(basename "$seeds")
  program="$build/fuzz/${harness}_fuzz"
  if [ ! -x "$program" ]; then
    echo "=== fuzz ${harness}: no program $program" >&2
    status=1
    failed_harnesses=$((failed_harnesses + 1))
    continue
  fi
  corpus="$build/corpus/$harness"
  artifacts="$build/artifacts/$harness"
  mkdir -p "$corpus" "$artifacts"
  log="$build/$harness.log"
  echo "=== fuzz ${harness}: ${seconds} s, ${jobs} job(s)"
  failed=0
  flags=(-max_total_time="$seconds" -print_final_stats=1 -artifact_prefix="$artifacts/" -timeout=25 -rss_limit_mb=2048)
  if [ "$jobs" -gt 1 ]; then
    # Each job writes its own fuzz-N.log in the current folder.
    if ! (cd "$build" && "../../$program" "${flags[@]}" -jobs="$jobs" -workers="$jobs" \
          "../../$corpus" "../../$seeds" >"$harness.log" 2>&1); then
      failed=1
    fi
  elif ! "$program" "${flags[@]}" "$corpus" "$seeds" >"$log" 2>&1; then
    failed=1
  fi
  if [ -n "$(ls -A "$artifacts")" ]; then
    failed=1
  fi
  if [ "$failed" -ne 0 ]; then
    status=1
    failed_harnesses=$((failed_harnesses + 1))
    echo "--- ${harness} failed; its log, $log:" >&2
    tail -n 40 "$log" >&2
    ls "$artifacts" >&2 || true
  else
    passed=$((passed + 1))
    grep -h "stat::number_of_executed_units" "$log" | sed 's/^/    /' || true
  fi
done
echo "$passed passed, $failed_harnesses failed"
exit $status
