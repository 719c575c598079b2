#!/usr/bin/env bash
# Runs one GoogleTest program of the Windows build under Wine, as ctest and
# the test discovery start them (cmake/mingw-w64.cmake):
#
#   bash scripts/wine-run.sh WINE PROGRAM.exe [ARGUMENTS...]
#
# A start-up failure of Wine itself (of its loader, its server or the
# program's loading) must not pass for a failed test, nor a failed test for
# Wine's. GoogleTest tells them apart: given TEST_PREMATURE_EXIT_FILE it
# makes that file as it begins and removes it when it is done, and given
# GTEST_OUTPUT it writes its report as it ends. So after the run:
#   - the report is there: the program ran its tests; its status is theirs;
#   - the begin file is still there: it began and ended before it was done
#     (a crash or an exit in a test): a failed test, never run again;
#   - neither: the program never reached its tests. That is Wine's failure:
#     it is told as such, with Wine's status, and the program is started
#     once more; a second such failure fails the run, told the same way.
#
# The program's output goes through files of this run, passed on as it
# comes: a Wine program that finds no Wine services running starts them,
# and they inherit its output. On ctest's pipe a service that lives on
# with the Wine folder's server would hold the pipe open, and ctest would
# wait for its end until the test's time-out, a test long passed.
set -uo pipefail

if [ $# -lt 2 ]; then
  echo "usage: bash scripts/wine-run.sh WINE PROGRAM.exe [ARGUMENTS...]" >&2
  exit 2
fi
wine=$1
shift
program=$1

work=$(mktemp -d "${TMPDIR:-/tmp}/zentavo-wine-run.XXXXXX") || exit 1
trap 'rm -rf "$work"' EXIT
# The Windows program sees the Unix root as drive Z:.
windows_path() {
  local path=$1
  printf 'Z:%s' "${path//\//\\}"
}

for attempt in 1 2; do
  begun="$work/begun-$attempt"
  report="$work/report-$attempt.xml"
  start=${EPOCHREALTIME/./}
  out="$work/out-$attempt"
  err="$work/err-$attempt"
  : >"$out"
  : >"$err"
  TEST_PREMATURE_EXIT_FILE=$(windows_path "$begun") GTEST_OUTPUT="xml:$(windows_path "$report")" \
    "$wine" "$@" >"$out" 2>"$err" &
  pid=$!
  tail -s 0.1 -n +1 -f --pid="$pid" "$out" &
  out_tail=$!
  tail -s 0.1 -n +1 -f --pid="$pid" "$err" >&2 &
  err_tail=$!
  wait "$pid"
  status=$?
  wait "$out_tail" "$err_tail"
  if [ -e "$report" ]; then
    exit $status
  fi
  if [ -e "$begun" ]; then
    echo "wine-run: $program began its tests and ended before it was done (status $status)" >&2
    exit $(( status == 0 ? 1 : status ))
  fi
  hundredths=$(( (${EPOCHREALTIME/./} - start) / 10000 ))
  seconds=$(printf '%d.%02d' $(( hundredths / 100 )) $(( hundredths % 100 )))
  if [ "$attempt" -eq 1 ]; then
    echo "wine-run: Wine did not start $program (status $status after $seconds s, none of its tests ran): a failure of Wine, not of a test; starting it once more" >&2
  else
    echo "wine-run: Wine did not start $program again (status $status after $seconds s, none of its tests ran): a failure of Wine, not of a test" >&2
  fi
done
exit $(( status == 0 ? 1 : status ))
