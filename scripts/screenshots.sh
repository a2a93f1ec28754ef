#!/usr/bin/env bash
# Photographs the three windows of a built program for the README, so the
# pictures there are always the real windows: the calculator with a result,
# the help window at topic 4 with its figure, and the About box. The program
# runs under a private Xvfb and is driven with the mouse and keys as a
# technician would.
#
# Usage: scripts/screenshots.sh [PROGRAM [OUTPUT_DIR]]
#   PROGRAM     default: build/app/skarvel-calculator
#   OUTPUT_DIR  default: docs/screenshots
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
program=${1:-$root/build/app/skarvel-calculator}
out=${2:-$root/docs/screenshots}
[[ -x $program ]] || { echo "no program at $program: build it first (make build)" >&2; exit 1; }
mkdir -p "$out"

scratch=$(mktemp -d)
xvfb_pid=
program_pid=
cleanup() {
  if [[ -n $program_pid ]]; then kill "$program_pid" 2>/dev/null || true; fi
  if [[ -n $xvfb_pid ]]; then kill "$xvfb_pid" 2>/dev/null || true; fi
  wait 2>/dev/null || true
  rm -rf "$scratch"
}
trap cleanup EXIT

# shellcheck source=scripts/lib/private-xvfb.sh
source "$root/scripts/lib/private-xvfb.sh"
start_private_xvfb "$scratch" || { echo "Xvfb did not start" >&2; exit 1; }

mkdir -m 700 "$scratch/runtime"
env -u QT_QPA_PLATFORM -u WAYLAND_DISPLAY XDG_RUNTIME_DIR="$scratch/runtime" \
  "$program" >"$scratch/program.log" 2>&1 &
program_pid=$!

# The id of the shown window with this exact title that is not one of the
# ids already known (the calculator and the About box share their title).
wait_for_window() {
  local title=$1 known=${2:-} id
  for _ in $(seq 100); do
    for id in $(xdotool search --onlyvisible --name "^$title\$" 2>/dev/null); do
      [[ " $known " == *" $id "* ]] || { echo "$id"; return 0; }
    done
    sleep 0.1
  done
  echo "no window titled '$title'; the program said: $(cat "$scratch/program.log")" >&2
  return 1
}

# Clicks a point of a window's client area given in twips (15 to a pixel, as
# the windows are laid out); the client area lies at the bottom of the window,
# below the menu bar if there is one.
click() {
  local window=$1 x=$2 y=$3 client_height=$4 X Y HEIGHT
  eval "$(xdotool getwindowgeometry --shell "$window" | grep -E '^(X|Y|HEIGHT)=')"
  xdotool mousemove $((X + x / 15)) $((Y + HEIGHT - client_height + y / 15)) click 1
  sleep 0.2
}

type_text() {
  xdotool type --delay 40 "$1"
  sleep 0.2
}

shoot() {
  sleep 0.5 # let the last change paint
  # Without dates in the file, an unchanged window gives an unchanged PNG.
  import -window "$1" -strip -define png:exclude-chunks=date,time "$out/$2"
  echo "wrote $out/$2"
}

# --- The calculator, with a measurement worked out ----------------------------
calculator=$(wait_for_window 'Halvorne, LLC')
calculator_client=376 # 5640 twips
click "$calculator" 1507 1147 $calculator_client # deflection entry
type_text 0.01
click "$calculator" 3200 1447 $calculator_client # Millimeters
click "$calculator" 1507 2467 $calculator_client # distance entry
type_text 100
click "$calculator" 3200 2737 $calculator_client # Millimeters
click "$calculator" 6187 967 $calculator_client  # Calculate
shoot "$calculator" calculator.png

# --- The help window at "4)  Taking a measurment" -----------------------------
click "$calculator" 750 -150 $calculator_client # the help menu
xdotool key c
help=$(wait_for_window 'SKARVEL HELP FILE')
help_client=486 # 7290 twips
click "$help" 1500 1050 $help_client # the first topic
xdotool key Down Down Down
shoot "$help" help.png

# --- The About box -------------------------------------------------------------
# The help window lies over the calculator's menu: its close button hides it.
click "$help" 5947 6667 $help_client
click "$calculator" 750 -150 $calculator_client
xdotool key a
about=$(wait_for_window 'Halvorne, LLC' "$calculator")
shoot "$about" about.png
