#!/usr/bin/env bash
# scripts/batch/slurm-poster.sh against a real Slurm: munge, slurmctld and
# slurmd of the test's own on this machine (127.0.0.1, no systemd, no
# accounting), from a slurm.conf in a temporary folder. A poster of 4 bands
# goes in as a job array and a join after it; the joined image must be the
# file of one zentavo-render run, byte for byte, and no band file may stay.
# The daemons are stopped at the end. Skipped (exit 77) only when not root,
# which the daemons need.
#
#   bash tests/scripts/SlurmPosterTest.sh path/to/zentavo-render [path/to/slurm-poster.sh]
set -uo pipefail

render=${1:?path to zentavo-render}
script=${2:-"$(dirname "$0")/../../scripts/batch/slurm-poster.sh"}
if [ "$(id -u)" -ne 0 ]; then
  echo "SKIP: slurmctld and slurmd of the test's own run as root, and this is not root"
  exit 77
fi
for program in munged slurmctld slurmd sbatch squeue; do
  command -v "$program" >/dev/null || { echo "FAIL: $program is missing (bash scripts/setup.sh installs it)"; exit 1; }
done

work=$(mktemp -d "${TMPDIR:-/tmp}/zentavo-slurm-test.XXXXXX")
chmod 700 "$work"
pids=()
stop() {
  for pid in "${pids[@]}"; do
    kill "$pid" 2>/dev/null
  done
  for pid in "${pids[@]}"; do
    for _ in $(seq 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
    kill -9 "$pid" 2>/dev/null
  done
  rm -rf "$work"
}
trap stop EXIT
fail() {
  echo "FAIL: $*"
  for log in "$work"/*.log; do
    [ -f "$log" ] && { echo "--- $log"; tail -n 20 "$log"; }
  done
  exit 1
}

# A port nobody listens on, from the kernel's own choice.
free_port() { python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])'; }

mkdir -p "$work/munge" "$work/state" "$work/spool" "$work/out"
chmod 700 "$work/munge"
head -c 1024 /dev/urandom >"$work/munge/munge.key"
chmod 400 "$work/munge/munge.key"
munged --foreground --force --socket="$work/munge/socket" --key-file="$work/munge/munge.key" \
  --log-file="$work/munged.log" --pid-file="$work/munge/munged.pid" --seed-file="$work/munge/seed" \
  >"$work/munged.out.log" 2>&1 &
pids+=($!)
for _ in $(seq 100); do [ -S "$work/munge/socket" ] && break; sleep 0.1; done
[ -S "$work/munge/socket" ] || fail "munged did not start"

node=$(hostname -s)
cat >"$work/slurm.conf" <<CONF
ClusterName=zentavotest
SlurmctldHost=$node(127.0.0.1)
SlurmctldPort=$(free_port)
SlurmdPort=$(free_port)
AuthType=auth/munge
CredType=cred/munge
AuthInfo=socket=$work/munge/socket
SlurmUser=root
SlurmdUser=root
StateSaveLocation=$work/state
SlurmdSpoolDir=$work/spool
SlurmctldPidFile=$work/slurmctld.pid
SlurmdPidFile=$work/slurmd.pid
SlurmctldLogFile=$work/slurmctld.log
SlurmdLogFile=$work/slurmd.log
ProctrackType=proctrack/linuxproc
TaskPlugin=task/none
JobAcctGatherType=jobacct_gather/none
AccountingStorageType=accounting_storage/none
SchedulerType=sched/builtin
SelectType=select/cons_tres
SelectTypeParameters=CR_CPU
ReturnToService=2
MpiDefault=none
NodeName=$node NodeAddr=127.0.0.1 CPUs=2 State=UNKNOWN
PartitionName=test Nodes=$node Default=YES MaxTime=INFINITE State=UP
CONF
export SLURM_CONF=$work/slurm.conf
slurmctld -D -f "$SLURM_CONF" -i >"$work/slurmctld.out.log" 2>&1 &
pids+=($!)
slurmd -D -f "$SLURM_CONF" >"$work/slurmd.out.log" 2>&1 &
pids+=($!)
up=""
for _ in $(seq 150); do
  if sinfo -h -o '%t' 2>/dev/null | grep -qE '^(idle|mix|alloc)'; then up=1; break; fi
  sleep 0.2
done
[ -n "$up" ] || fail "the node of the test's own Slurm did not come up: $(sinfo 2>&1 | tail -n 2)"

poster=(--no-profile --x -0.6 --size 1.3 --width 700 --height 3000)
"$render" "${poster[@]}" --threads 1 --output "$work/one.png" >/dev/null || fail "the one-machine render failed"
# Every poster below is compared with this one byte for byte; an
# independent checker reads it first.
checked=$(pngcheck -q "$work/one.png" 2>&1) || fail "pngcheck finds fault with the one-machine render: ${checked:-pngcheck is missing}"
export ZENTAVO_RENDER=$render
cd "$work/out"
ids=$(bash "$script" --bands 4 --output poster.png --wait -- "${poster[@]}" --threads 1 2>&1) ||
  fail "slurm-poster.sh --wait failed: $ids"
[ -f poster.png ] || fail "no poster.png after the join: $ids"
cmp -s poster.png "$work/one.png" || fail "the joined poster differs from the one-machine render"
left=$(ls poster.png.bands/band-* 2>/dev/null)
[ -z "$left" ] || fail "band files were left: $left"

# A zoom video's frames as an array of 3 tasks, encoded after them: the
# frames of one run.
printf 'XPos=-0.743643887037151\nYPos=0.131825904205330\nSize=1e-6\n' >"$work/target.txt"
zoom=(--no-profile --to "$work/target.txt" --seconds 1 --fps 8
      --width 64 --height 36 --threads 1)
"$render" "${zoom[@]}" --video "$work/one.mp4" >/dev/null || fail "the one-machine video failed"
ids=$(bash "$(dirname "$script")/slurm-video.sh" --tasks 3 --video zoom.mp4 --wait -- "${zoom[@]}" 2>&1) ||
  fail "slurm-video.sh --wait failed: $ids"
sums() { ffmpeg -v error -i "$1" -f framemd5 - | grep -v '^#'; }
[ "$(sums zoom.mp4 | wc -l)" -eq 8 ] || fail "the video of slurm-video.sh has not 8 frames: $ids"
[ "$(sums zoom.mp4)" = "$(sums "$work/one.mp4")" ] || fail "the frames of slurm-video.sh differ from one run's"
[ ! -e zoom.mp4.frames ] || fail "the frames folder of slurm-video.sh was left"
echo "PASS: 4 bands as a Slurm job array, joined: the file of one render; a video's frames as an array, encoded"
