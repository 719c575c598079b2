#!/usr/bin/env bash
# Installs what building and testing Zentavo needs on Debian 12, and nothing
# when it is all there already.
set -euo pipefail

packages=(
  g++ cmake ninja-build pkg-config
  libgtest-dev libgmock-dev libbenchmark-dev
  qt6-base-dev qt6-base-dev-tools libgl-dev libx11-dev
  libpng-dev
  # An independent checker of the PNG files the tests write.
  pngcheck
  # The deep zoom's arbitrary precision (deep/).
  libmpfr-dev
  # Formulas compiled to machine code (render/FormulaJit.cpp); without it
  # the build runs them in the per-operation kernel.
  libasmjit-dev
  # The deep renderer's reference orbits (deep/); without it the build
  # leaves deep zoom out.
  libmpfr-dev
  locales-all
  desktop-file-utils shared-mime-info
  # An X server of their own for the tests of the X11 lock-key reader, of
  # the view on a scaled screen, whose pointer and wheel xdotool drives, and
  # of the packaged window's Help menu, whose keys it presses.
  xvfb xdotool
  # The Debian package and its checks: dpkg-shlibdeps, appstreamcli, man.
  dpkg-dev appstream man-db
  # The core cross-built for Windows and its tests run under Wine
  # (scripts/windows-test.sh); wine gives the "wine" command for wine64.
  g++-mingw-w64-x86-64-posix googletest wine64 wine
  # The core cross-built for 64-bit ARM and its tests run under qemu
  # (scripts/arm-test.sh), GoogleTest from the same googletest sources, and
  # the target's MPFR from Debian's multiarch archive (arm64 is added as a
  # foreign architecture below when it is missing).
  g++-aarch64-linux-gnu qemu-user libmpfr-dev:arm64
  # The fuzz harnesses (scripts/fuzz.sh): libclang-rt-14-dev holds libFuzzer
  # and the sanitizer runtimes, which --no-install-recommends leaves out.
  clang-14 libclang-rt-14-dev
  # A poster's bands spread over the batch engines (scripts/batch/), tried
  # for real: GNU Parallel, also over ssh to an sshd of the test's own, and
  # a single-node Slurm with munge; python3 finds the tests a free port.
  parallel openssh-server openssh-client slurm-wlm munge python3
  # Zoom videos encoded through libavcodec, libavformat and libswscale
  # (video/); ffmpeg gives the tests ffprobe and its frame checksums.
  libavcodec-dev libavformat-dev libswscale-dev ffmpeg
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "Installing: ${missing[*]}"
if [ "$(id -u)" -eq 0 ]; then
  sudo=()
elif command -v sudo >/dev/null 2>&1; then
  sudo=(sudo)
else
  echo "These packages are missing and neither root nor sudo is available: ${missing[*]}" >&2
  exit 1
fi
export DEBIAN_FRONTEND=noninteractive
if printf '%s\n' "${missing[@]}" | grep -q ':arm64$' && ! dpkg --print-foreign-architectures | grep -qx arm64; then
  "${sudo[@]}" dpkg --add-architecture arm64
fi
"${sudo[@]}" apt-get update -qq
"${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
