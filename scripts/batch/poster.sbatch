#!/usr/bin/env bash
#SBATCH --job-name=zentavo-band
# One band of a poster, as one task of a Slurm job array: task K of the
# array draws band K of N into DIR/band-K.
#
#   sbatch --array=0-<N-1> scripts/batch/poster.sbatch N DIR RENDER-OPTIONS...
#
# slurm-poster.sh submits it and the join after it. zentavo-render is the
# one on the node's PATH unless ZENTAVO_RENDER names it; DIR must be a
# folder every node sees at that path.
set -euo pipefail
bands=${1:?the number of bands}
work=${2:?the folder of the band files}
shift 2
band=${SLURM_ARRAY_TASK_ID:?poster.sbatch runs as a task of a job array (sbatch --array)}
exec "${ZENTAVO_RENDER:-zentavo-render}" "$@" --band "$band/$bands" --output "$work/band-$band"
