#!/usr/bin/env bash
# Draws a poster in bands as a Slurm job array, then joins them in a job
# that waits for the whole array.
#
#   bash scripts/batch/slurm-poster.sh --bands N --output POSTER.png
#        [--work DIR] [--wait] [--sbatch OPTION]... -- RENDER-OPTIONS...
#
# Submits poster.sbatch as an array of N tasks (band K of N each, into
# DIR/band-K; DIR defaults to POSTER.png.bands and must be a folder every
# node sees at the same path), and a join job that runs once every task
# has ended well (--dependency=afterok), writes POSTER.png and removes the
# band files. Each --sbatch OPTION goes to both sbatch calls (a partition,
# a time limit). Prints the two job ids; with --wait it returns once the
# join has ended, with its exit code. ZENTAVO_RENDER names zentavo-render
# when it is not on the nodes' PATH; the jobs take this environment.
set -euo pipefail

usage() {
  sed -n '4,6p' "$0" | sed 's/^# \{0,1\}//' >&2
  exit 2
}

bands="" output="" work="" wait=()
options=()
while [ $# -gt 0 ]; do
  case $1 in
    --bands) bands=${2:-}; shift 2 || usage ;;
    --output) output=${2:-}; shift 2 || usage ;;
    --work) work=${2:-}; shift 2 || usage ;;
    --wait) wait=(--wait); shift ;;
    --sbatch) options+=("${2:-}"); shift 2 || usage ;;
    --) shift; break ;;
    *) usage ;;
  esac
done
[[ $bands =~ ^[1-9][0-9]*$ ]] || { echo "slurm-poster.sh: --bands takes a whole number above 0" >&2; exit 2; }
[ -n "$output" ] || { echo "slurm-poster.sh: --output names the poster's PNG image" >&2; exit 2; }
command -v sbatch >/dev/null || { echo "slurm-poster.sh: sbatch is missing (Debian: slurm-client)" >&2; exit 1; }
render=${ZENTAVO_RENDER:-zentavo-render}
work=${work:-$output.bands}
mkdir -p "$work"
work=$(cd "$work" && pwd)
case $output in
  /*) ;;
  *) output=$PWD/$output ;;
esac

array=$(sbatch --parsable "${options[@]}" --array="0-$((bands - 1))" --output="$work/slurm-%A_%a.out" \
  "$(dirname "$0")/poster.sbatch" "$bands" "$work" "$@")
array=${array%%;*}

files=()
for ((k = 0; k < bands; k++)); do
  files+=("$work/band-$k")
done
join=$(printf '%q ' "$render" --join "${files[@]}" --output "$output")
clean=$(printf '%q ' rm -f "${files[@]}")
echo "$array"
sbatch --parsable "${options[@]}" "${wait[@]}" --dependency="afterok:$array" --kill-on-invalid-dep=yes \
  --job-name=zentavo-join --output="$work/slurm-join-%j.out" --wrap "$join && $clean"
