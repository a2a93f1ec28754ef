#!/usr/bin/env bash
# Paste benchmark (run by hand, not a test): what a long paste into the
# deflection entry costs the calculator window. For 1 MB and 10 MB of digits
# it measures the time from Ctrl+V until the window has drawn the text, the
# main thread's CPU while the window then just sits there with the focus in
# the entry, the time of Calculate and Clear, and the resident memory; then
# whether memory stays flat over 400 rounds of a 40,000-character paste,
# Calculate and Clear, and over editing without Clear: 200 times select-all
# and a paste of 40,000 digits, and five 10 MB pastes over each other. The window runs under a private Xvfb, as on a desktop.
#
#   bench/paste.sh [RUNS]     RUNS of each size (default 3); prints medians
#
# Builds a release build of the probe and the program's libraries in
# build-bench/paste.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
runs=${1:-3}
out=${BENCH_BUILD_DIR:-build-bench}/paste
jobs=${JOBS:-2}

cmake -S bench/paste -B "$out" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$out" -j "$jobs" --target paste_probe >/dev/null
probe=$(cd "$out" && pwd)/paste_probe

# shellcheck source=scripts/lib/private-xvfb.sh
source "$root/scripts/lib/private-xvfb.sh"
private_display_session || exit 1
export QT_QPA_PLATFORM=xcb
unset WAYLAND_DISPLAY QT_SCALE_FACTOR

# The median of one key over the result lines given on stdin.
median() {
  tr ' ' '\n' | sed -n "s/^$1=\([0-9.-]*\)$/\1/p" | sort -g |
    awk '{ v[NR] = $1 } END { if (NR == 0) print "-"; else if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}
mib() { awk -v k="$1" 'BEGIN { if (k == "-") print "-"; else printf "%.1f", k / 1024 }'; }

printf '%-8s %10s %10s %14s %10s %10s %10s\n' "paste" "paste ms" "idle CPU%" "calculate ms" \
  "clear ms" "RSS MiB" "peak MiB"
for mb in 1 10; do
  results=$scratch/paste-$mb.txt
  : >"$results"
  for _ in $(seq "$runs"); do
    timeout 600 "$probe" paste "$mb" >>"$results" 2>>"$scratch/probe.log" || echo "failed" >>"$results"
  done
  printf '%-8s %10s %10s %14s %10s %10s %10s\n' "$mb MB" \
    "$(median paste_ms <"$results")" "$(median idle_cpu <"$results")" \
    "$(median calculate_ms <"$results")" "$(median clear_ms <"$results")" \
    "$(mib "$(median rss_kb <"$results")")" "$(mib "$(median peak_kb <"$results")")"
  if grep -q failed "$results"; then echo "bench: a $mb MB run failed: $(cat "$scratch/probe.log")" >&2; fi
done

line=$(timeout 1200 "$probe" repeat 400 2>>"$scratch/probe.log" || echo failed)
echo
echo "400 x (paste 40,000 digits, Calculate, Clear):" \
  "RSS $(mib "$(median start_rss_kb <<<"$line")") -> $(mib "$(median rss_kb <<<"$line")") MiB," \
  "undo available after Clear: $(median undo <<<"$line")"

for over in "200 40000" "5 10000000"; do
  read -r count chars <<<"$over"
  line=$(timeout 1200 "$probe" over "$count" "$chars" 2>>"$scratch/probe.log" || echo failed)
  echo "$count x (select all, paste $chars digits), then Clear:" \
    "RSS $(mib "$(median start_rss_kb <<<"$line")") -> $(mib "$(median pasted_rss_kb <<<"$line")") MiB," \
    "after Clear $(mib "$(median rss_kb <<<"$line")") MiB, peak $(mib "$(median peak_kb <<<"$line")") MiB"
done
