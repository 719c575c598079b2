#!/usr/bin/env bash
# Sets up the machine, builds Zentavo and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh
cmake --preset release >/dev/null
cmake --build --preset release -j "$(nproc)"

bin=build/release
if [ -x "$bin/app/zentavo" ] && { [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; }; then
  exec "$bin/app/zentavo" "$@"
fi

if [ -x "$bin/cli/zentavo-render" ]; then
  out="$PWD/zentavo-default.bmp"
  "$bin/cli/zentavo-render" --no-profile --output "$out"
  if [ -x "$bin/app/zentavo" ]; then
    echo "No display found: rendered the default picture to $out instead."
    echo "To open the window, run from a desktop session: $bin/app/zentavo"
  fi
  exit 0
fi

echo "The window and the command-line renderer are not built yet; running the engine's tests instead."
ctest --test-dir "$bin" --output-on-failure
