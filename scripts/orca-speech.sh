#!/usr/bin/env bash
# Hears the program as a blind technician does: runs a built program with the
# real Orca screen reader in a desktop session of its own (a private Xvfb,
# session bus and accessibility bus), drives it from the keyboard and the
# mouse, and prints what Orca said after each step: the SPEECH OUTPUT lines
# of Orca's debug log.
#
# Usage: scripts/orca-speech.sh [PROGRAM [LOG]]
#   PROGRAM  default: build/app/skarvel-calculator
#   LOG      where Orca's whole debug log is kept; default: a scratch file
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
program=${1:-$root/build/app/skarvel-calculator}
[[ -x $program ]] || { echo "no program at $program: build it first (make build)" >&2; exit 1; }
# shellcheck source=scripts/lib/orca-session.sh
source "$root/scripts/lib/orca-session.sh"
ensure_orca
orca_session "$root" "$0" "$@"
log=${2:-$scratch/orca-debug.log}

start_program "$program" "$scratch/program.log"
calculator=$(wait_for_window 'Halvorne, LLC')
xdotool windowfocus --sync "$calculator"
start_orca "$log"
sleep 3

# Runs one step and gives Orca time to speak. Orca writes its log in
# spurts, and the last of it only when it ends: what it said is sorted under
# the steps by time once it has ended.
steps=$scratch/steps
: >"$steps"
step() {
  local what=$1
  shift
  echo "$(now) == $what" >>"$steps"
  "$@"
  sleep 3
}
keys() { xdotool key --delay 150 "$@"; }
type_text() { xdotool type --delay 80 "$1"; }
click_calculate() {
  # Calculate's middle: 5400 + 1575/2 twips across and 720 + 495/2 down the
  # client area, below the menu bar, at 15 twips a pixel.
  local menu_bar
  menu_bar=$(( $(xdotool getwindowgeometry --shell "$calculator" | sed -n 's/^HEIGHT=//p') - 5640 / 15 ))
  xdotool mousemove --window "$calculator" $(( (5400 + 787) / 15 )) $(( (720 + 247) / 15 + menu_bar )) click 1
}

step "0.01, Tab, Down, Tab, 100, Tab, Down: centimeters over centimeters" \
  eval 'type_text 0.01; keys Tab Down Tab; type_text 100; keys Tab Down'
step "Calculate clicked with the mouse" click_calculate
step "Space on Calculate, which the click gave the focus" keys space
step "Clear: Tab, Space" keys Tab space
step "Shift+Tab to Calculate, Space: nothing entered" keys shift+Tab space

step "help > contents" keys alt+h c
help=$(wait_for_window 'SKARVEL HELP FILE')
xdotool windowfocus --sync "$help"
step "Home, Down, Down, Down: topic 4" keys Home Down Down Down
step "Tab: print" keys Tab
step "Tab: close" keys Tab
step "Space: the help window hides" keys space
xdotool windowfocus --sync "$calculator"
step "help > about" keys alt+h a
step "Tab: the focus stays on Close" keys Tab
stop_orca

speech_with_marks "$log" "$steps"
