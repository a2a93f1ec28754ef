#!/usr/bin/env bash
# Photographs the three windows of a built program for the README, so the
# pictures there are always the real windows: the calculator with a result,
# the help window at topic 4 with its figure, and the About box. The program
# runs under a private Xvfb and is driven from the keyboard as a technician
# could, so no script needs to know where a control lies.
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

# shellcheck source=scripts/lib/private-xvfb.sh
source "$root/scripts/lib/private-xvfb.sh"
private_display_session || exit 1

env -u QT_QPA_PLATFORM -u WAYLAND_DISPLAY "$program" >"$scratch/program.log" 2>&1 &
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

# Gives a window the keyboard: there is no window manager to do it.
focus() {
  xdotool windowfocus --sync "$1"
  sleep 0.2
}

# Keys as a technician presses them, with time for the window to follow.
keys() {
  xdotool key --delay 60 "$@"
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
# The deflection entry has the focus; Tab walks the tab order, the arrow keys
# move within a unit group and Space picks the option or presses the button.
calculator=$(wait_for_window 'Halvorne, LLC')
focus "$calculator"
type_text 0.01
keys Tab Down Down space # deflection in Millimeters
keys Tab
type_text 100
keys Tab Down Down space # distance in Millimeters
keys Tab space           # Calculate
shoot "$calculator" calculator.png

# --- The help window at "4)  Taking a measurment" -----------------------------
keys alt+h
keys c
help=$(wait_for_window 'SKARVEL HELP FILE')
focus "$help"
keys Home Down Down Down # the topic list has the focus
shoot "$help" help.png

# --- The About box -------------------------------------------------------------
# The help window's close button (after print in the tab order) hides it.
keys Tab Tab space
focus "$calculator"
keys alt+h
keys a
about=$(wait_for_window 'Halvorne, LLC' "$calculator")
shoot "$about" about.png
