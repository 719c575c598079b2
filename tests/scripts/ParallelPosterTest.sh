#!/usr/bin/env bash
# scripts/batch/parallel-poster.sh with the real GNU Parallel: a poster of
# 5 bands as local jobs, and again over --sshlogin to an sshd of the test's
# own on 127.0.0.1 (a host key and a login key made for the test, stopped
# at the end). Each joined image must be the file of one zentavo-render
# run, byte for byte, with no band file left.
#
#   bash tests/scripts/ParallelPosterTest.sh path/to/zentavo-render [path/to/parallel-poster.sh]
set -uo pipefail

render=${1:?path to zentavo-render}
script=${2:-"$(dirname "$0")/../../scripts/batch/parallel-poster.sh"}
for program in parallel ssh ssh-keygen; do
  command -v "$program" >/dev/null || { echo "FAIL: $program is missing (bash scripts/setup.sh installs it)"; exit 1; }
done
[ -x /usr/sbin/sshd ] || { echo "FAIL: /usr/sbin/sshd is missing (Debian: openssh-server)"; exit 1; }

work=$(mktemp -d "${TMPDIR:-/tmp}/zentavo-parallel-test.XXXXXX")
sshd_pid=""
stop() {
  [ -z "$sshd_pid" ] || kill "$sshd_pid" 2>/dev/null
  rm -rf "$work"
}
trap stop EXIT
fail() {
  echo "FAIL: $*"
  [ -f "$work/sshd.log" ] && tail -n 20 "$work/sshd.log"
  exit 1
}

poster=(--no-profile --x -0.6 --size 1.3 --width 700 --height 3000)
"$render" "${poster[@]}" --output "$work/one.png" >/dev/null || fail "the one-machine render failed"
# Every poster below is compared with this one byte for byte; an
# independent checker reads it first.
checked=$(pngcheck -q "$work/one.png" 2>&1) || fail "pngcheck finds fault with the one-machine render: ${checked:-pngcheck is missing}"
export ZENTAVO_RENDER=$render

# Local jobs, two at a time.
mkdir -p "$work/local"
printed=$(cd "$work/local" && bash "$script" --bands 5 --jobs 2 --output poster.png -- "${poster[@]}" --threads 1) ||
  fail "parallel-poster.sh with local jobs failed: $printed"
cmp -s "$work/local/poster.png" "$work/one.png" || fail "the poster of local jobs differs from the one-machine render"
[ ! -e "$work/local/poster.png.bands" ] || fail "the band folder of local jobs was left: $(ls "$work/local/poster.png.bands")"

# Over ssh to this machine, as to another that sees the same folder.
port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])')
ssh-keygen -q -t ed25519 -N '' -f "$work/host_key" || fail "no host key"
ssh-keygen -q -t ed25519 -N '' -f "$work/login_key" || fail "no login key"
cp "$work/login_key.pub" "$work/authorized_keys"
chmod 600 "$work/authorized_keys"
cat >"$work/sshd_config" <<CONF
ListenAddress 127.0.0.1
Port $port
HostKey $work/host_key
AuthorizedKeysFile $work/authorized_keys
PasswordAuthentication no
KbdInteractiveAuthentication no
PubkeyAuthentication yes
PermitRootLogin prohibit-password
StrictModes no
UsePAM no
PidFile $work/sshd.pid
CONF
mkdir -p /run/sshd 2>/dev/null
/usr/sbin/sshd -D -e -f "$work/sshd_config" 2>"$work/sshd.log" &
sshd_pid=$!
login="ssh -p $port -i $work/login_key -o BatchMode=yes -o StrictHostKeyChecking=no -o UserKnownHostsFile=/dev/null -o LogLevel=ERROR $(id -un)@127.0.0.1"
up=""
for _ in $(seq 100); do
  if $login true 2>/dev/null; then up=1; break; fi
  sleep 0.1
done
[ -n "$up" ] || fail "the test's own sshd on 127.0.0.1:$port did not let the test in"

mkdir -p "$work/ssh"
printed=$(cd "$work/ssh" && bash "$script" --bands 5 --sshlogin "2/$login" --output poster.png -- "${poster[@]}" --threads 1) ||
  fail "parallel-poster.sh over --sshlogin failed: $printed"
cmp -s "$work/ssh/poster.png" "$work/one.png" || fail "the poster drawn over ssh differs from the one-machine render"
[ ! -e "$work/ssh/poster.png.bands" ] || fail "the band folder of ssh jobs was left"
grep -q "Accepted publickey" "$work/sshd.log" || fail "no job went through the test's own sshd"

# A zoom video's frames in 3 ranges, over ssh and here at once, then
# encoded: the frames of one run.
video_script="$(dirname "$script")/parallel-video.sh"
printf 'XPos=-0.743643887037151\nYPos=0.131825904205330\nSize=1e-6\n' >"$work/target.txt"
zoom=(--no-profile --to "$work/target.txt" --seconds 1 --fps 8
      --width 64 --height 36 --threads 1)
"$render" "${zoom[@]}" --video "$work/one.mp4" >/dev/null || fail "the one-machine video failed"
mkdir -p "$work/video"
printed=$(cd "$work/video" && bash "$video_script" --jobs-of 3 --sshlogin "2/$login" --sshlogin ":" --video zoom.mp4 \
  -- "${zoom[@]}") || fail "parallel-video.sh failed: $printed"
sums() { ffmpeg -v error -i "$1" -f framemd5 - | grep -v '^#'; }
[ "$(sums "$work/video/zoom.mp4" | wc -l)" -eq 8 ] || fail "the video of parallel-video.sh has not 8 frames"
[ "$(sums "$work/video/zoom.mp4")" = "$(sums "$work/one.mp4")" ] || fail "the frames of parallel-video.sh differ from one run's"
[ ! -e "$work/video/zoom.mp4.frames" ] || fail "the frames folder of parallel-video.sh was left"
echo "PASS: GNU Parallel, local jobs and over --sshlogin: the file of one render, and a video's frames of one run"
