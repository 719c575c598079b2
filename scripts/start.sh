#!/usr/bin/env bash
# Sets up the machine, builds Zentavo and starts it. The window starts in
# the repository's root, where its user manual (Help/) lies. Without a
# display, the default picture is rendered to a file instead.
set -euo pipefail
cd "$(dirname "$0")/.."
root="$PWD"

bash scripts/setup.sh
cmake --preset release >/dev/null
cmake --build --preset release -j "$(nproc)"

bin=build/release
window="$bin/app/zentavo"
render="$bin/cli/zentavo-render"

if [ -x "$window" ] && { [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; }; then
  exec "$window" "$@"
fi

if [ -x "$render" ]; then
  out="$root/zentavo-default.bmp"
  "$render" --no-profile --output "$out" >/dev/null
  echo "No display found, so the window was not started."
  echo "Rendered the default picture with zentavo-render to:"
  echo "  $out"
  if [ -x "$window" ]; then
    echo "To start the window, run this from a desktop session:"
    echo "  cd $root && $window"
    echo "(or run this script again there: bash scripts/start.sh)"
  fi
  exit 0
fi

echo "The window and the command-line renderer are not built; running the engine's tests instead."
ctest --test-dir "$bin" --output-on-failure
