#!/usr/bin/env bash
#SBATCH --job-name=zentavo-frames
# One range of a zoom video's frames, as one task of a Slurm job array:
# task K of N draws frames floor(F K / N) to floor(F (K + 1) / N) - 1 of
# the F frames into DIR.
#
#   sbatch --array=0-<N-1> scripts/batch/video.sbatch N F DIR RENDER-OPTIONS...
#
# slurm-video.sh submits it and the encoding after it. zentavo-render is the
# one on the node's PATH unless ZENTAVO_RENDER names it; DIR must be a
# folder every node sees at that path.
set -euo pipefail
chunks=${1:?the number of tasks}
frames=${2:?the number of frames}
work=${3:?the folder of the frames}
shift 3
task=${SLURM_ARRAY_TASK_ID:?video.sbatch runs as a task of a job array (sbatch --array)}
first=$((frames * task / chunks)) last=$((frames * (task + 1) / chunks - 1))
[ "$last" -ge "$first" ] || exit 0
exec "${ZENTAVO_RENDER:-zentavo-render}" "$@" --frames "$work" --frame-range "$first-$last"
