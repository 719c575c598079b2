#!/usr/bin/env bash
# Renders the user manual in headless Chromium to a PNG, to look at the page
# as a reader's browser shows it. Run by hand; the test command does not use
# it. Needs chromium (apt-get install --no-install-recommends chromium).
#
#   bash scripts/manual-shot.sh [OUTPUT.png] [WIDTHxHEIGHT]
#       (default build/manual.png, 1280x10000: tall enough for the whole page)
set -euo pipefail
cd "$(dirname "$0")/.."

out=${1:-build/manual.png}
size=${2:-1280x10000}
if [[ ! $size =~ ^[0-9]+x[0-9]+$ ]]; then
  echo "The size is WIDTHxHEIGHT, not \"$size\"." >&2
  exit 2
fi
browser=$(command -v chromium || command -v chromium-browser || true)
if [ -z "$browser" ]; then
  echo "Chromium is not installed: apt-get install --no-install-recommends chromium" >&2
  exit 1
fi
page="$PWD/Help/index.html"
[ -f "$page" ] || { echo "$page is missing." >&2; exit 1; }

mkdir -p "$(dirname "$out")"
out=$(realpath -m "$out")
# A profile of its own, so nothing of the user's browser is read or changed.
profile=$(mktemp -d "${TMPDIR:-/tmp}/zentavo-manual-shot-XXXXXX")
trap 'rm -rf "$profile"' EXIT

flags=(--headless --disable-gpu --no-first-run --disable-background-networking
  --disable-component-update --disable-sync "--user-data-dir=$profile"
  "--window-size=${size/x/,}" --hide-scrollbars "--screenshot=$out")
# Chromium's sandbox cannot start as root.
if [ "$(id -u)" -eq 0 ]; then
  flags+=(--no-sandbox)
fi

rm -f "$out"
"$browser" "${flags[@]}" "file://$page" >/dev/null 2>&1 || true
if [ ! -s "$out" ]; then
  echo "Chromium wrote no picture." >&2
  exit 1
fi
echo "$out"
