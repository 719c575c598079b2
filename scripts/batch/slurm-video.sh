#!/usr/bin/env bash
# Draws a zoom video's frames as a Slurm job array, then encodes them in a
# job that waits for the whole array.
#
#   bash scripts/batch/slurm-video.sh --tasks N --video VIDEO
#        [--work DIR] [--wait] [--sbatch OPTION]... -- RENDER-OPTIONS...
#
# Draws the first frame here, which tells how many there are, then submits
# video.sbatch as an array of N tasks (a range of the frames each, into DIR;
# DIR defaults to VIDEO.frames and must be a folder every node sees at the
# same path), and an encoding job that runs once every task has ended well
# (--dependency=afterok), writes VIDEO (with the --codec and --quality of
# ZENTAVO_ENCODE_OPTIONS) and removes the frames. Each --sbatch OPTION goes
# to both sbatch calls. Prints the two job ids; with --wait it returns once
# the encoding has ended, with its exit code. ZENTAVO_RENDER names
# zentavo-render when it is not on the nodes' PATH; the jobs take this
# environment.
set -euo pipefail

usage() {
  sed -n '4,6p' "$0" | sed 's/^# \{0,1\}//' >&2
  exit 2
}

chunks="" video="" work="" wait=()
options=()
while [ $# -gt 0 ]; do
  case $1 in
    --tasks) chunks=${2:-}; shift 2 || usage ;;
    --video) video=${2:-}; shift 2 || usage ;;
    --work) work=${2:-}; shift 2 || usage ;;
    --wait) wait=(--wait); shift ;;
    --sbatch) options+=("${2:-}"); shift 2 || usage ;;
    --) shift; break ;;
    *) usage ;;
  esac
done
[[ $chunks =~ ^[1-9][0-9]*$ ]] || { echo "slurm-video.sh: --tasks takes a whole number above 0" >&2; exit 2; }
[ -n "$video" ] || { echo "slurm-video.sh: --video names the video file" >&2; exit 2; }
command -v sbatch >/dev/null || { echo "slurm-video.sh: sbatch is missing (Debian: slurm-client)" >&2; exit 1; }
render=${ZENTAVO_RENDER:-zentavo-render}
work=${work:-$video.frames}
mkdir -p "$work"
work=$(cd "$work" && pwd)
case $video in
  /*) ;;
  *) video=$PWD/$video ;;
esac

"$render" "$@" --frames "$work" --frame-range 0-0 >/dev/null
frames=$(sed -n 's/^Frames=//p' "$work/video.txt")
[[ $frames =~ ^[1-9][0-9]*$ ]] || { echo "slurm-video.sh: $work/video.txt tells no frame count" >&2; exit 1; }

array=$(sbatch --parsable "${options[@]}" --array="0-$((chunks - 1))" --output="$work/slurm-%A_%a.out" \
  "$(dirname "$0")/video.sbatch" "$chunks" "$frames" "$work" "$@")
array=${array%%;*}

# shellcheck disable=SC2086 # the encoding options are words of their own
encode=$(printf '%q ' "$render" --encode "$work" --video "$video" ${ZENTAVO_ENCODE_OPTIONS:-})
clean=$(printf '%q ' rm -rf "$work")
echo "$array"
sbatch --parsable "${options[@]}" "${wait[@]}" --dependency="afterok:$array" --kill-on-invalid-dep=yes \
  --job-name=zentavo-encode --output="$video.slurm-encode-%j.out" --wrap "$encode && $clean"
