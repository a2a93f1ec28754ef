#!/usr/bin/env bash
# Start-up benchmark (run by hand, not a test): the calculator against a
# minimal Qt Widgets program that shows one line of text in a window of the
# same size, so both pay for the font system. Each round launches both under
# the same private Xvfb, in turn, the order alternating from round to round;
# for each launch it measures the time until the window is mapped and drawn
# and the peak resident memory at that moment. The ratios calculator/minimal
# are taken per round and their median reported, beside the medians of the
# measurements. For the calculator it also times help > contents until the
# help window is drawn, and print until a private print scheduler holds the
# document.
#
#   bench/run.sh [ROUNDS]     (default 11)
#
# Builds with the `bench` presets, in build-bench/.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
rounds=${1:-11}
((rounds >= 10)) || echo "bench: fewer than ten rounds give shaky medians" >&2

cmake --preset bench >/dev/null
cmake --build --preset bench -j "${JOBS:-$(nproc)}" >/dev/null
out=$root/build-bench
program=$out/app/skarvel-calculator
minimal=$out/bench/minimal_window
probe=$out/bench/launch_probe

scratch=$(mktemp -d)
cups_state=$scratch/cups
xvfb_pid=
cleanup() {
  if [[ -n $xvfb_pid ]]; then kill "$xvfb_pid" 2>/dev/null || true; fi
  wait 2>/dev/null || true
  bash tests/printing/cups-harness.sh stop "$cups_state" >/dev/null 2>&1 || true
  rm -rf "$scratch"
}
trap cleanup EXIT

# shellcheck source=scripts/lib/private-xvfb.sh
source scripts/lib/private-xvfb.sh
start_private_xvfb "$scratch" || { echo "bench: Xvfb did not start" >&2; exit 1; }
export XDG_RUNTIME_DIR=$scratch/runtime
mkdir -m 700 "$XDG_RUNTIME_DIR"
unset QT_QPA_PLATFORM WAYLAND_DISPLAY

# A private scheduler with a PDF printer as the default, for the print timing.
print_args=()
if bash tests/printing/cups-harness.sh start "$cups_state" >/dev/null 2>&1 && [[ ! -f $cups_state/skip ]]; then
  export CUPS_SERVER
  CUPS_SERVER=$(<"$cups_state/server")
  print_args=(--print-to "$(<"$cups_state/root")/spool")
else
  echo "bench: no private print scheduler here; the print time is left out" >&2
fi

run_program() {
  "$probe" --title "Halvorne, LLC" --help-title "SKARVEL HELP FILE" "${print_args[@]}" -- "$program" 2>/dev/null
}
run_minimal() {
  "$probe" --title minimal -- "$minimal" "$width" "$height" 2>/dev/null
}

# The first launches fill the file cache and give the calculator's window
# size, the minimal program's.
first=$(run_program)
width=$(sed -n 's/.*width=\([0-9]*\).*/\1/p' <<<"$first")
height=$(sed -n 's/.*height=\([0-9]*\).*/\1/p' <<<"$first")
run_minimal >/dev/null

results=$scratch/results
: >"$results"
for round in $(seq 1 "$rounds"); do
  if ((round % 2)); then
    echo "round=$round minimal $(run_minimal)" >>"$results"
    echo "round=$round program $(run_program)" >>"$results"
  else
    echo "round=$round program $(run_program)" >>"$results"
    echo "round=$round minimal $(run_minimal)" >>"$results"
  fi
  printf '\rbench: round %d of %d' "$round" "$rounds" >&2
done
echo >&2
grep -q failed "$results" && echo "bench: some steps failed:" >&2 && grep failed "$results" >&2

echo
echo "Medians of $rounds rounds, window ${width}x${height}; goal: calculator/minimal <= 1.20"
awk '
  function median(list,   n, v, i, j, t) {
    n = split(list, v, " ")
    if (n == 0) return "-"
    for (i = 2; i <= n; i++)
      for (j = i; j > 1 && v[j - 1] + 0 > v[j] + 0; j--) { t = v[j]; v[j] = v[j - 1]; v[j - 1] = t }
    return n % 2 ? v[(n + 1) / 2] : (v[n / 2] + v[n / 2 + 1]) / 2
  }
  function fmt(x, scale) { return x == "-" ? "-" : sprintf("%.1f", x / scale) }
  {
    round = substr($1, 7); who = $2
    for (i = 3; i <= NF; i++) {
      split($i, kv, "=")
      if (kv[2] ~ /^[0-9.]+$/) value[round, who, kv[1]] = kv[2]
    }
    rounds[round] = 1
  }
  END {
    split("launch_ms map_ms rss_kb", keys, " ")
    split("launch to window drawn (ms)|launch to window mapped (ms)|peak memory when drawn (MiB)", labels, "|")
    printf "%-36s %10s %10s %16s\n", "", "minimal", "calculator", "calc/min ratio"
    for (k = 1; k <= 3; k++) {
      key = keys[k]; scale = key == "rss_kb" ? 1024 : 1
      m = p = r = ""
      for (round in rounds) {
        if ((round, "minimal", key) in value) m = m " " value[round, "minimal", key]
        if ((round, "program", key) in value) p = p " " value[round, "program", key]
        if ((round, "minimal", key) in value && (round, "program", key) in value)
          r = r " " value[round, "program", key] / value[round, "minimal", key]
      }
      ratio = median(r)
      printf "%-36s %10s %10s %16s\n", labels[k], fmt(median(m), scale), fmt(median(p), scale),
        ratio == "-" ? "-" : sprintf("%.2f", ratio)
    }
    split("help_ms print_ms", keys, " ")
    split("help > contents to help shown (ms)|print to document spooled (ms)", labels, "|")
    for (k = 1; k <= 2; k++) {
      p = ""
      for (round in rounds) if ((round, "program", keys[k]) in value) p = p " " value[round, "program", keys[k]]
      printf "%-36s %10s %10s\n", labels[k], "", fmt(median(p), 1)
    }
  }' "$results"
