#!/usr/bin/env bash
# Memory benchmark (run by hand, not a test): opens and closes the help window
# and the About box CYCLES times in one running program and prints the
# resident memory and the heap in use before and after. Flat numbers mean
# that nothing a window leaves behind piles up over a long session.
#
#   bench/memory/run.sh [CYCLES]      default 10000
#
# Runs under a private Xvfb, as on a desktop; QT_QPA_PLATFORM=offscreen in the
# environment runs it without one. Builds into build-bench/memory (or
# $BENCH_BUILD_DIR/memory).
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
cycles=${1:-10000}
out=${BENCH_BUILD_DIR:-$root/build-bench}/memory
jobs=${JOBS:-$(nproc)}

cmake -S "$root/bench/memory" -B "$out" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$out" -j "$jobs" --target window_cycles >/dev/null

# shellcheck source=scripts/lib/private-xvfb.sh
source "$root/scripts/lib/private-xvfb.sh"
if [[ ${QT_QPA_PLATFORM:-} == offscreen ]]; then
  NO_XVFB=1 private_display_session || exit 1
else
  private_display_session || exit 1
  export QT_QPA_PLATFORM=xcb
fi

echo "platform: $QT_QPA_PLATFORM"
"$out/window_cycles" "$cycles"
