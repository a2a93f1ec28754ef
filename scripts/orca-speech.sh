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
command -v orca >/dev/null || { echo "orca is not installed" >&2; exit 1; }

# A session bus of our own, which the accessibility bus hangs from.
if [[ -z ${ORCA_SPEECH_SESSION:-} ]]; then
  ORCA_SPEECH_SESSION=1 exec dbus-run-session -- "$0" "$@"
fi

# shellcheck source=scripts/lib/private-xvfb.sh
source "$root/scripts/lib/private-xvfb.sh"
private_display_session || exit 1
log=${2:-$scratch/orca-debug.log}
# Orca keeps its settings in the home folder: a fresh one, at the defaults.
export HOME=$scratch/home
mkdir -p "$HOME"
orca_pid=
trap 'if [[ -n $orca_pid ]]; then kill "$orca_pid" 2>/dev/null || true; fi; stop_private_display_session' EXIT

# What the desktop does when the user switches the screen reader on: Qt
# opens its bridge to the accessibility bus when it sees this.
gdbus call --session --dest org.a11y.Bus --object-path /org/a11y/bus \
  --method org.freedesktop.DBus.Properties.Set org.a11y.Status ScreenReaderEnabled '<true>' >/dev/null

env -u QT_QPA_PLATFORM -u WAYLAND_DISPLAY -u QT_LINUX_ACCESSIBILITY_ALWAYS_ON \
  "$program" >"$scratch/program.log" 2>&1 &
program_pid=$!

wait_for_window() {
  local title=$1 id
  for _ in $(seq 100); do
    id=$(xdotool search --onlyvisible --name "^$title\$" 2>/dev/null | head -n1) || true
    [[ -n $id ]] && { echo "$id"; return 0; }
    sleep 0.1
  done
  echo "no window titled '$title'" >&2
  return 1
}

calculator=$(wait_for_window 'Halvorne, LLC')
xdotool windowfocus --sync "$calculator"

orca --replace --debug-file="$log" >"$scratch/orca.out" 2>&1 &
orca_pid=$!
for _ in $(seq 300); do
  grep -q "SPEECH OUTPUT" "$log" 2>/dev/null && break
  sleep 0.1
done
grep -q "SPEECH OUTPUT" "$log" || { echo "Orca said nothing: $(tail -n 5 "$scratch/orca.out")" >&2; exit 1; }
sleep 3

# Runs one step and gives Orca time to speak. Orca writes its log in
# spurts, so what it said is sorted under the steps by time at the end.
steps=$scratch/steps
: >"$steps"
step() {
  local what=$1
  shift
  echo "$(date +%H:%M:%S.%N | cut -c1-15) == $what" >>"$steps"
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
# More to say makes Orca write out what it still holds.
step "Tab: print" keys Tab
step "Tab: close" keys Tab
step "Space: the help window hides" keys space
xdotool windowfocus --sync "$calculator"
step "help > about" keys alt+h a
step "Tab: the focus stays on Close" keys Tab
sleep 5

# Each utterance whole: it runs on over its line breaks until the next
# timestamped entry of the log.
awk '
  /^[0-9][0-9]:[0-9][0-9]:[0-9][0-9]/ { speaking = /SPEECH OUTPUT/ }
  speaking { sub(/\{.established.: (True|False)\}$/, ""); print }
' "$log" | cat - "$steps" | awk '
  # Continuation lines keep the time of the utterance they belong to.
  /^[0-9][0-9]:/ { time = substr($0, 1, 15) }
  { printf "%s\t%06d\t%s\n", time, NR, $0 }
' | sort -t$'\t' -k1,1 -s | cut -f3-
