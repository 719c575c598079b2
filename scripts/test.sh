#!/usr/bin/env bash
# Sets up the machine, then builds and runs every test twice: in the release
# build (with the tests of the Debian package) and in the AddressSanitizer +
# UndefinedBehaviorSanitizer build. Then the core and its tests cross-built
# for Windows, run under Wine, and for 64-bit ARM, run under qemu; and each
# fuzz harness for a few seconds on its checked-in corpus. Any part that
# fails fails the run. It ends with a line per stage, saying what ran and
# how it went, and a last line over all of them: "N passed, N failed" and,
# when there were some, ", N skipped" (tests as ctest counts them; a fuzz
# harness counts as one).
set -uo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh || exit 1

jobs=$(nproc)
summary=()
all_passed=0
all_failed=0
all_skipped=0

# One stage's figures into the summary: its name, what ran, and the counts.
record() {
  local name=$1 what=$2 passed=$3 failed=$4 skipped=$5
  local counts="$passed passed, $failed failed"
  [ "$skipped" -eq 0 ] || counts+=", $skipped skipped"
  summary+=("$(printf '%-15s %s: %s' "$name" "$counts" "$what")")
  all_passed=$((all_passed + passed))
  all_failed=$((all_failed + failed))
  all_skipped=$((all_skipped + skipped))
}

# The counts of a ctest JUnit report (--output-junit): the attributes of
# its testsuite element, before the first test case.
record_junit() {
  local name=$1 what=$2 report=$3
  if [ ! -f "$report" ]; then
    record "$name" "$what (no test ran: counted as one failure)" 0 1 0
    return
  fi
  local head tests failures skipped disabled
  head=$(awk '/<testsuite/{on=1} on{print} on && />/{exit}' "$report")
  attribute() { grep -o "$1=\"[0-9]*\"" <<<"$head" | head -n 1 | tr -dc '0-9'; }
  tests=$(attribute tests)
  failures=$(attribute failures)
  skipped=$(attribute skipped)
  disabled=$(attribute disabled)
  tests=${tests:-0} failures=${failures:-0} skipped=$(( ${skipped:-0} + ${disabled:-0} ))
  record "$name" "$what" $((tests - failures - skipped)) "$failures" "$skipped"
}

status=0
declare -A built
for preset in release sanitize; do
  echo "=== ${preset}: configure and build"
  if cmake --preset "$preset" >/dev/null && cmake --build --preset "$preset" -j "$jobs"; then
    built[$preset]=1
  else
    status=1
  fi
done

for preset in release sanitize; do
  case $preset in
    release) what="ctest in build/release, the Debian package's tests included" ;;
    sanitize) what="ctest in build/sanitize, AddressSanitizer + UndefinedBehaviorSanitizer" ;;
  esac
  report="$PWD/build/$preset/ctest-junit.xml"
  rm -f "$report"
  if [ -n "${built[$preset]:-}" ]; then
    echo "=== ${preset}: tests"
    ctest --preset "$preset" -j "$jobs" --output-junit "$report" || status=1
  fi
  record_junit "$preset tests" "$what" "$report"
done

echo "=== windows: the core and its tests built with MinGW-w64, run under Wine"
rm -f build/mingw/ctest-junit.xml
bash scripts/windows-test.sh || status=1
record_junit windows "the core's Qt-free tests built with MinGW-w64, run under Wine" build/mingw/ctest-junit.xml

echo "=== arm: the core and its tests built for 64-bit ARM, run under qemu-aarch64"
rm -f build/aarch64/ctest-junit.xml
bash scripts/arm-test.sh || status=1
record_junit arm "the core's Qt-free tests built with g++-aarch64-linux-gnu, run under qemu-aarch64" \
  build/aarch64/ctest-junit.xml

echo "=== fuzz: every harness, 3 s each from its corpus"
fuzz_log=$(mktemp)
bash scripts/fuzz.sh 3 | tee "$fuzz_log" || status=1
# fuzz.sh ends with its own "N passed, N failed" over the harnesses.
fuzz_counts=$(tail -n 1 "$fuzz_log")
rm -f "$fuzz_log"
if [[ $fuzz_counts =~ ^([0-9]+)\ passed,\ ([0-9]+)\ failed$ ]]; then
  record fuzz "each libFuzzer harness 3 s from its corpus, clang + ASan + UBSan" \
    "${BASH_REMATCH[1]}" "${BASH_REMATCH[2]}" 0
else
  record fuzz "the harnesses did not build or run (counted as one failure)" 0 1 0
fi

echo "=== summary"
printf '%s\n' "${summary[@]}"
if [ "$all_failed" -ne 0 ]; then
  status=1
fi
counts="$all_passed passed, $all_failed failed"
[ "$all_skipped" -eq 0 ] || counts+=", $all_skipped skipped"
echo "$counts"
exit $status
