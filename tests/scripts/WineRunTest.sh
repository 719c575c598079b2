#!/usr/bin/env bash
# scripts/wine-run.sh against a stand-in for Wine that plays, start by
# start, what a real run can do: Wine failing before the program's tests
# begin, tests passing or failing, a program ending in the middle of a test.
# A failure of Wine is told as Wine's and started once more; a failed test
# is never started again nor told as Wine's.
#
#   bash tests/scripts/WineRunTest.sh [path/to/wine-run.sh]
set -uo pipefail

wrapper=${1:-"$(dirname "$0")/../../scripts/wine-run.sh"}
work=$(mktemp -d "${TMPDIR:-/tmp}/zentavo-wine-run-test.XXXXXX")
trap 'rm -rf "$work"' EXIT

# The stand-in: each start takes the next word of FAKE_WINE_PLAN and counts
# itself in FAKE_WINE_STARTS. It reads the paths the wrapper hands over
# as the Windows program sees them (drive Z: is the Unix root).
cat >"$work/fake-wine" <<'FAKE'
#!/usr/bin/env bash
unix_path() { local p=${1#Z:}; printf '%s' "${p//\\//}"; }
starts=$(( $(cat "$FAKE_WINE_STARTS" 2>/dev/null || echo 0) + 1 ))
echo "$starts" >"$FAKE_WINE_STARTS"
IFS=, read -r -a plan <<<"$FAKE_WINE_PLAN"
begun=$(unix_path "${TEST_PREMATURE_EXIT_FILE:?}")
report=$(unix_path "${GTEST_OUTPUT#xml:}")
case "${plan[$((starts - 1))]}" in
  nostart) exit 53 ;;  # as Wine when it cannot load the program: no word
  pass)   echo 0 >"$begun"; echo "[  PASSED  ] 1 test."; echo "<testsuites/>" >"$report"; rm "$begun"; exit 0 ;;
  fail)   echo 0 >"$begun"; echo "[  FAILED  ] 1 test"; echo "<testsuites/>" >"$report"; rm "$begun"; exit 1 ;;
  crash)  echo 0 >"$begun"; exit 3 ;;
  exit0)  echo 0 >"$begun"; exit 0 ;;   # a test that ended the program
  service) # as a Wine service the program started: it lives on with the output
          { sleep 20; echo ended >"$FAKE_WINE_SERVICE.ended"; } &
          echo $! >"$FAKE_WINE_SERVICE"
          echo 0 >"$begun"; echo "[  PASSED  ] 1 test."; echo "<testsuites/>" >"$report"; rm "$begun"; exit 0 ;;
  *)      echo "fake-wine: no plan for start $starts" >&2; exit 99 ;;
esac
FAKE
chmod +x "$work/fake-wine"

failures=0
# plan | status | starts | what the wrapper says on stderr (empty: nothing)
cases=(
  "pass|0|1|"
  "fail|1|1|"
  "crash|3|1|began its tests and ended before it was done (status 3)"
  "exit0|1|1|began its tests and ended before it was done (status 0)"
  "nostart,pass|0|2|Wine did not start program.exe (status 53 after"
  "nostart,fail|1|2|a failure of Wine, not of a test; starting it once more"
  "nostart,crash|3|2|began its tests and ended before it was done"
  "nostart,nostart|53|2|Wine did not start program.exe again (status 53 after"
)
for entry in "${cases[@]}"; do
  IFS='|' read -r plan want_status want_starts want_says <<<"$entry"
  rm -f "$work/starts"
  FAKE_WINE_PLAN=$plan FAKE_WINE_STARTS="$work/starts" \
    bash "$wrapper" "$work/fake-wine" program.exe --gtest_filter=Some.Test >"$work/out" 2>"$work/err"
  status=$?
  starts=$(cat "$work/starts")
  says=$(grep '^wine-run: ' "$work/err" || true)
  problems=()
  [ "$status" = "$want_status" ] || problems+=("status $status, not $want_status")
  [ "$starts" = "$want_starts" ] || problems+=("$starts starts, not $want_starts")
  if [ -z "$want_says" ]; then
    [ -z "$says" ] || problems+=("said: $says")
  elif ! grep -qF -- "$want_says" <<<"$says"; then
    problems+=("did not say \"$want_says\" (said: ${says:-nothing})")
  fi
  if [ ${#problems[@]} -ne 0 ]; then
    failures=$((failures + 1))
    printf 'FAILED %s: %s\n' "$plan" "$(IFS=';'; echo "${problems[*]}")"
  else
    printf 'ok     %s\n' "$plan"
  fi
done

# The program's own output reaches the caller untouched.
rm -f "$work/starts"
out=$(FAKE_WINE_PLAN=pass FAKE_WINE_STARTS="$work/starts" bash "$wrapper" "$work/fake-wine" program.exe 2>/dev/null)
if [ "$out" != "[  PASSED  ] 1 test." ]; then
  failures=$((failures + 1))
  echo "FAILED output: \"$out\""
fi

# A service that Wine started beside the program, and that holds what the
# program was given as its output, keeps nothing waiting: the caller reads
# the whole output once the program has ended, while the service lives on.
rm -f "$work/starts" "$work/service" "$work/service.ended"
out=$(FAKE_WINE_PLAN=service FAKE_WINE_STARTS="$work/starts" FAKE_WINE_SERVICE="$work/service" \
  bash "$wrapper" "$work/fake-wine" program.exe 2>&1)
status=$?
service=$(cat "$work/service" 2>/dev/null || true)
if [ -z "$service" ] || [ -e "$work/service.ended" ]; then
  failures=$((failures + 1))
  echo "FAILED service: the output's end came only with the service's"
elif [ "$status" != 0 ] || [ "$out" != "[  PASSED  ] 1 test." ]; then
  failures=$((failures + 1))
  echo "FAILED service: status $status, output \"$out\""
else
  echo "ok     service"
fi
[ -z "$service" ] || kill "$service" 2>/dev/null

if [ "$failures" -ne 0 ]; then
  echo "$failures case(s) failed"
  exit 1
fi
echo "every case as expected"
