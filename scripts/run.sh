#!/usr/bin/env bash
# Builds the program (the `default` presets, in build/) and starts it; without
# a display it brings up its own Xvfb.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake --preset default >/dev/null
cmake --build --preset default -j "${JOBS:-$(nproc)}" --target skarvel-calculator
program=build/app/skarvel-calculator
if [[ -z "${DISPLAY:-}" && -z "${WAYLAND_DISPLAY:-}" ]]; then
  echo "No display found: starting the program under xvfb-run (screen 1280x1024)."
  exec xvfb-run -a -s "-screen 0 1280x1024x24" "$program"
fi
exec "$program"
