#!/bin/bash
# Times zentavo-render against the plain per-pixel loop (zentavo_plain_render,
# built at -O2), whole process against whole process, with hyperfine. Both
# write their picture into a tmpfs, so that the disk stays out of the ratio,
# and each pair of pictures is compared byte for byte first.
#
#   bench/compare.sh [build folder]     (default: build/release, built here)
#
# CPU=n picks the core the one-core runs are pinned to (default 0); OUT
# picks the folder the pictures go to (default /dev/shm); RUNS the runs of
# each command (default 10). The scaling runs use CPUs CPU.. CPU+7, into OUT
# and then into DISK (default: a folder of the build tree), a folder on a
# disk: once into a new file each run, once replacing the same file, which
# also frees the old picture's blocks.
set -euo pipefail

cd "$(dirname "$0")/.."
BUILD=${1:-build/release}
CPU=${CPU:-0}
OUT=${OUT:-/dev/shm}
RUNS=${RUNS:-10}

if [ "$BUILD" = build/release ]; then
    cmake --preset release >/dev/null
    cmake --build --preset release -j4 --target zentavo-render zentavo_plain_render >/dev/null
fi
FAST=$BUILD/cli/zentavo-render
PLAIN=$BUILD/bench/zentavo_plain_render
command -v hyperfine >/dev/null || { echo "compare.sh: hyperfine is not installed" >&2; exit 1; }

echo "machine: $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2- | sed 's/^ *//'), $(nproc) CPUs"
echo "load: $(cut -d' ' -f1-3 /proc/loadavg)"
echo

# name, then the picture's options (the same for both programs)
pair() {
    local name=$1
    shift
    local plainOut=$OUT/zentavo-compare-plain.bmp fastOut=$OUT/zentavo-compare-fast.bmp
    "$PLAIN" "$@" --output "$plainOut"
    "$FAST" --no-profile "$@" --output "$fastOut" >/dev/null
    cmp -s "$plainOut" "$fastOut" || { echo "compare.sh: $name: the two pictures differ" >&2; exit 1; }
    local args
    args=$(printf '%q ' "$@")
    echo "== $name, one core (CPU $CPU)"
    taskset -c "$CPU" hyperfine --style basic --warmup 2 --runs "$RUNS" \
        -n plain "$PLAIN $args --output $plainOut" \
        -n zentavo-render "$FAST --no-profile $args --output $fastOut" | grep -v '^ *Range\|^ *$'
    rm -f "$plainOut" "$fastOut"
    echo
}

pair "kind 0, default view, 1920x1080" --type 0 --screen 1920x1080
pair "kind 0, interior view (x -0.1, size 0.2), 1920x1080" --type 0 --x -0.1 --size 0.2 --screen 1920x1080
pair "kind 2, z = z * z + c, 1920x1080" --type 2 --function "z = z * z + c" --screen 1920x1080
pair "every pixel escapes at once (x 100, y 100, size 1), 1920x1080" --type 0 --x 100 --y 100 --size 1 \
    --screen 1920x1080

last=$((CPU + 7))
if [ "$last" -ge "$(nproc)" ]; then
    echo "(fewer than 8 CPUs from CPU $CPU on: the last scaling runs use what there is)"
fi
# folder, then what to say of it, then hyperfine's own options
scaling() {
    local folder=$1 what=$2
    shift 2
    local picture=$folder/zentavo-compare-scaling.bmp commands=()
    for n in 1 2 4 8; do
        local top=$((CPU + n - 1))
        [ "$top" -lt "$(nproc)" ] || top=$(($(nproc) - 1))
        commands+=(-n "$n CPU" "taskset -c $CPU-$top $FAST --no-profile --type 0 --x -0.1 --size 0.2 --screen 3840x2160 --output $picture")
    done
    echo "== scaling: zentavo-render, interior view, 3840x2160, $what"
    hyperfine -N --style basic --warmup 1 --runs "$RUNS" "$@" "${commands[@]}" | grep -v '^ *Range\|^ *$'
    rm -f "$picture"
    echo
}
DISK=${DISK:-$BUILD/compare}
mkdir -p "$DISK"
scaling "$OUT" "into $OUT"
scaling "$DISK" "into a new file in $DISK each run" --prepare "rm -f $DISK/zentavo-compare-scaling.bmp"
scaling "$DISK" "replacing the same file in $DISK"
