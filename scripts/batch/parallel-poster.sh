#!/usr/bin/env bash
# Draws a poster in bands with GNU Parallel, on this machine or on several
# (--sshlogin), then joins the bands into its PNG image.
#
#   bash scripts/batch/parallel-poster.sh --bands N --output POSTER.png
#        [--work DIR] [--jobs J] [--sshlogin LOGIN]... -- RENDER-OPTIONS...
#
# RENDER-OPTIONS are zentavo-render's for the poster (--width and --height
# among them), the same for every band. Each band K of N is one job,
# `zentavo-render RENDER-OPTIONS --band K/N --output DIR/band-K`; GNU
# Parallel runs them, J at a time on each machine (default: one per CPU),
# and stops at the first that fails. DIR (default: POSTER.png.bands) must be
# the same path on every machine, a shared folder, when other machines draw
# bands. zentavo-render is the one on each machine's PATH unless
# ZENTAVO_RENDER names it. The joined image is the same file, byte for byte,
# as one run of zentavo-render RENDER-OPTIONS --output POSTER.png; the band
# files go once it is in place.
set -euo pipefail

usage() {
  sed -n '4,6p' "$0" | sed 's/^# \{0,1\}//' >&2
  exit 2
}

bands="" output="" work="" jobs="100%"
logins=()
while [ $# -gt 0 ]; do
  case $1 in
    --bands) bands=${2:-}; shift 2 || usage ;;
    --output) output=${2:-}; shift 2 || usage ;;
    --work) work=${2:-}; shift 2 || usage ;;
    --jobs) jobs=${2:-}; shift 2 || usage ;;
    --sshlogin) logins+=(--sshlogin "${2:-}"); shift 2 || usage ;;
    --) shift; break ;;
    *) usage ;;
  esac
done
[[ $bands =~ ^[1-9][0-9]*$ ]] || { echo "parallel-poster.sh: --bands takes a whole number above 0" >&2; exit 2; }
[ -n "$output" ] || { echo "parallel-poster.sh: --output names the poster's PNG image" >&2; exit 2; }
command -v parallel >/dev/null || { echo "parallel-poster.sh: GNU Parallel is missing (Debian: parallel)" >&2; exit 1; }
render=${ZENTAVO_RENDER:-zentavo-render}
work=${work:-$output.bands}
mkdir -p "$work"
work=$(cd "$work" && pwd)

# -q quotes every word for the shell that runs a job, here or over ssh.
parallel --will-cite --halt now,fail=1 --jobs "$jobs" "${logins[@]}" -q \
  "$render" "$@" --band "{}/$bands" --output "$work/band-{}" ::: $(seq 0 $((bands - 1))) >/dev/null

files=()
for ((k = 0; k < bands; k++)); do
  files+=("$work/band-$k")
done
"$render" --join "${files[@]}" --output "$output"
rm -f "${files[@]}"
rmdir "$work" 2>/dev/null || true
