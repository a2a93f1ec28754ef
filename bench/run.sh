#!/usr/bin/env bash
# Start-up benchmark (run by hand, not a test): the calculator against a
# minimal Qt Widgets program that shows one window of the same size, launched
# in turn under the same Xvfb, several times over. The same window with one
# line of text runs alongside as a second yardstick: it shows what bringing up
# the font system costs any program that writes something. For each it
# measures the wall time from launch until the window is mapped and drawn and
# the peak resident memory by then; for the calculator also the time from
# pressing help > contents until the help window is drawn, and from clicking
# print until a private print scheduler holds the document. Prints the
# medians, the ratios to the minimal program, and the files that only the
# calculator has loaded once its window shows.
#
#   bench/run.sh [RUNS]     RUNS of each program, alternating (default 11)
#
# Builds a release build of the program in build-bench/program and the
# benchmark's tools in build-bench/tools.
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${1:-11}
((runs >= 10)) || echo "bench: fewer than ten runs give shaky medians" >&2
out=${BENCH_BUILD_DIR:-build-bench}
jobs=${JOBS:-$(nproc)}
mkdir -p "$out"
out=$(cd "$out" && pwd)

cmake -S . -B "$out/program" -G Ninja -DCMAKE_BUILD_TYPE=Release -DSKARVEL_BUILD_TESTS=OFF >/dev/null
cmake --build "$out/program" -j "$jobs" --target skarvel-calculator >/dev/null
cmake -S bench -B "$out/tools" -G Ninja >/dev/null
cmake --build "$out/tools" -j "$jobs" >/dev/null
program=$out/program/app/skarvel-calculator
minimal=$out/tools/minimal_window
probe=$out/tools/launch_probe

# One X server for every run, on a display nobody else uses.
display=
for n in $(seq 91 199); do
  if [[ ! -e /tmp/.X11-unix/X$n && ! -e /tmp/.X$n-lock ]]; then
    display=$n
    break
  fi
done
[[ -n $display ]] || { echo "bench: no free X display number" >&2; exit 1; }
Xvfb ":$display" -screen 0 1280x1024x24 -dpi 96 -nolisten tcp >"$out/xvfb.log" 2>&1 &
xvfb_pid=$!

cups_state=$out/cups-state
cleanup() {
  kill "$xvfb_pid" 2>/dev/null || true
  wait "$xvfb_pid" 2>/dev/null || true
  bash tests/printing/cups-harness.sh stop "$cups_state" >/dev/null 2>&1 || true
}
trap cleanup EXIT
for _ in $(seq 1 100); do
  [[ -e /tmp/.X11-unix/X$display ]] && break
  sleep 0.05
done
export DISPLAY=:$display
export XDG_RUNTIME_DIR=${XDG_RUNTIME_DIR:-$out/runtime}
mkdir -p "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"

# A private scheduler with a PDF printer as the default, for the print timing.
print_args=()
if bash tests/printing/cups-harness.sh start "$cups_state" >/dev/null 2>&1 && [[ ! -f $cups_state/skip ]]; then
  export CUPS_SERVER
  CUPS_SERVER=$(<"$cups_state/server")
  # Command2 (print) of the help window: left 3600, top 6480, 1335 x 375 twips.
  print_args=(--print-at 284,444 --spool "$(<"$cups_state/root")/spool")
else
  echo "bench: no private print scheduler here; the print time is left out" >&2
fi

# The calculator's window size, for the minimal program's window.
first=$("$probe" --title "Halvorne, LLC" -- "$program" 2>/dev/null)
width=$(sed -n 's/.*width=\([0-9]*\).*/\1/p' <<<"$first")
height=$(sed -n 's/.*height=\([0-9]*\).*/\1/p' <<<"$first")
"$probe" --title minimal -- "$minimal" "$width" "$height" >/dev/null 2>&1 # warms the file cache

results=$out/results.txt
: >"$results"
for i in $(seq 1 "$runs"); do
  echo "minimal $("$probe" --title minimal --maps "$out/minimal.maps" -- "$minimal" "$width" "$height" 2>/dev/null)" >>"$results"
  echo "text $("$probe" --title minimal -- "$minimal" "$width" "$height" text 2>/dev/null)" >>"$results"
  echo "program $("$probe" --title "Halvorne, LLC" --maps "$out/program.maps" \
    --help-title "SKARVEL HELP FILE" "${print_args[@]}" -- "$program" 2>/dev/null)" >>"$results"
  printf '\rbench: run %d of %d' "$i" "$runs" >&2
done
echo >&2

# The median of one measurement of one program, from the results.
median() {
  local who=$1 key=$2
  grep "^$who " "$results" | tr ' ' '\n' | sed -n "s/^$key=\([0-9.]*\)$/\1/p" | sort -g |
    awk '{ v[NR] = $1 } END { if (NR == 0) print "-"; else if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}
ratio() {
  awk -v a="$1" -v b="$2" 'BEGIN { if (a == "-" || b == "-" || b == 0) print "-"; else printf "%.2f", a / b }'
}
mib() {
  awk -v k="$1" 'BEGIN { if (k == "-") print "-"; else printf "%.1f", k / 1024 }'
}

failures=$(grep -c 'failed' "$results" || true)
row() { # label, key, unit conversion
  local label=$1 key=$2 convert=$3 m t p
  m=$(median minimal "$key")
  t=$(median text "$key")
  p=$(median program "$key")
  printf '%-34s %10s %10s %10s %9s %9s\n' "$label" "$($convert "$m")" "$($convert "$t")" "$($convert "$p")" \
    "$(ratio "$p" "$m")" "$(ratio "$p" "$t")"
}
ms() { awk -v v="$1" 'BEGIN { if (v == "-") print "-"; else printf "%.1f", v }'; }

echo
echo "Medians of $runs alternating runs each; window ${width}x${height}; goal: calculator / minimal <= 1.20"
printf '%-34s %10s %10s %10s %9s %9s\n' "" "minimal" "min+text" "calculator" "/minimal" "/min+text"
row "launch to window drawn (ms)" launch_ms ms
row "launch to window mapped (ms)" map_ms ms
row "peak resident memory (MiB)" rss_kb mib
printf '%-34s %10s %10s %10s\n' "help > contents to help shown (ms)" "" "" "$(ms "$(median program help_ms)")"
printf '%-34s %10s %10s %10s\n' "print to document spooled (ms)" "" "" "$(ms "$(median program print_ms)")"
((failures == 0)) || echo "bench: $failures runs had a step that failed; see $results" >&2

echo
echo "Files mapped by the calculator, not by the minimal program, once its window shows:"
comm -13 <(sort "$out/minimal.maps") <(sort "$out/program.maps") | sed 's/^/  /'
