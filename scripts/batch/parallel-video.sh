#!/usr/bin/env bash
# Draws a zoom video's frames in ranges with GNU Parallel, on this machine
# or on several (--sshlogin), then encodes them into the video.
#
#   bash scripts/batch/parallel-video.sh --jobs-of N --video VIDEO
#        [--work DIR] [--jobs J] [--sshlogin LOGIN]... -- RENDER-OPTIONS...
#
# RENDER-OPTIONS are zentavo-render's for the frames (--to, --seconds,
# --fps, --width and --height among them, no --video), the same for every
# job. The first frame is drawn here, which tells how many there are
# (DIR/video.txt); the rest are cut into N ranges, each one job,
# `zentavo-render RENDER-OPTIONS --frames DIR --frame-range A-B`, which GNU
# Parallel runs J at a time on each machine (default: one per CPU) and stops
# at the first that fails. DIR (default: VIDEO.frames) must be the same
# path on every machine, a shared folder, when other machines draw frames.
# Then `zentavo-render --encode DIR --video VIDEO [--codec/--quality of
# ZENTAVO_ENCODE_OPTIONS]` encodes them: the frames of one run of
# zentavo-render RENDER-OPTIONS --video VIDEO; the frames go once it is in
# place. zentavo-render is the one on each machine's PATH unless
# ZENTAVO_RENDER names it.
set -euo pipefail

usage() {
  sed -n '4,6p' "$0" | sed 's/^# \{0,1\}//' >&2
  exit 2
}

chunks="" video="" work="" jobs="100%"
logins=()
while [ $# -gt 0 ]; do
  case $1 in
    --jobs-of) chunks=${2:-}; shift 2 || usage ;;
    --video) video=${2:-}; shift 2 || usage ;;
    --work) work=${2:-}; shift 2 || usage ;;
    --jobs) jobs=${2:-}; shift 2 || usage ;;
    --sshlogin) logins+=(--sshlogin "${2:-}"); shift 2 || usage ;;
    --) shift; break ;;
    *) usage ;;
  esac
done
[[ $chunks =~ ^[1-9][0-9]*$ ]] || { echo "parallel-video.sh: --jobs-of takes a whole number above 0" >&2; exit 2; }
[ -n "$video" ] || { echo "parallel-video.sh: --video names the video file" >&2; exit 2; }
command -v parallel >/dev/null || { echo "parallel-video.sh: GNU Parallel is missing (Debian: parallel)" >&2; exit 1; }
render=${ZENTAVO_RENDER:-zentavo-render}
work=${work:-$video.frames}
mkdir -p "$work"
work=$(cd "$work" && pwd)

"$render" "$@" --frames "$work" --frame-range 0-0 >/dev/null
frames=$(sed -n 's/^Frames=//p' "$work/video.txt")
[[ $frames =~ ^[1-9][0-9]*$ ]] || { echo "parallel-video.sh: $work/video.txt tells no frame count" >&2; exit 1; }

# Range K of N: frames floor(F K / N) to floor(F (K + 1) / N) - 1.
ranges=()
for ((k = 0; k < chunks; k++)); do
  first=$((frames * k / chunks)) last=$((frames * (k + 1) / chunks - 1))
  [ "$last" -lt "$first" ] || ranges+=("$first-$last")
done
parallel --will-cite --halt now,fail=1 --jobs "$jobs" "${logins[@]}" -q \
  "$render" "$@" --frames "$work" --frame-range "{}" ::: "${ranges[@]}" >/dev/null

# shellcheck disable=SC2086 # the encoding options are words of their own
"$render" --encode "$work" --video "$video" ${ZENTAVO_ENCODE_OPTIONS:-}
rm -f "$work"/frame[0-9]*.png "$work/video.txt"
rmdir "$work" 2>/dev/null || true
