#!/usr/bin/env bash
# Hears, through the real Orca, a keyboard user who holds Down in the help
# window's topic list until topic 4: for each run the program starts afresh,
# opens help > contents, and four Downs follow one another as a keyboard
# repeats them. Prints what Orca said in each run and, at the end, in how
# many runs it spoke the topic's text.
#
# Usage: scripts/orca-fast-arrows.sh [RUNS [PROGRAM [DELAY_MS [LOG]]]]
#   RUNS      default 20
#   PROGRAM   default: build/app/skarvel-calculator
#   DELAY_MS  between the Downs; default 30, a keyboard's repeat rate
#   LOG       where Orca's whole debug log is kept; default: a scratch file
# With ORCA_BUSY_MS set, Orca is held still from the first Down until that
# many milliseconds after the last, as when a loaded machine leaves it behind.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
runs=${1:-20}
program=${2:-$root/build/app/skarvel-calculator}
delay=${3:-30}
[[ -x $program ]] || { echo "no program at $program: build it first (make build)" >&2; exit 1; }
# shellcheck source=scripts/lib/orca-session.sh
source "$root/scripts/lib/orca-session.sh"
ensure_orca
orca_session "$root" "$0" "$@"
log=${4:-$scratch/orca-debug.log}

# What topic 4 shows: its list entry, and a piece of its text.
item="Taking a measurment"
text="Pull or push the axis in the direction of the dial indicator"

marks=$scratch/marks
: >"$marks"
orca_started=
for run in $(seq "$runs"); do
  start_program "$program" "$scratch/program.log"
  calculator=$(wait_for_window 'Halvorne, LLC')
  xdotool windowfocus --sync "$calculator"
  if [[ -z $orca_started ]]; then
    start_orca "$log"
    orca_started=1
  fi
  sleep 5
  # Orca may still be busy with the window when the menu keys come, and the
  # menu then stays shut: the keys again, as a user would press them.
  help=
  for _ in 1 2 3 4 5; do
    xdotool windowfocus --sync "$calculator"
    xdotool key --delay 150 alt+h c
    help=$(wait_for_window 'SKARVEL HELP FILE' 30 2>/dev/null) && break
    xdotool key Escape Escape
  done
  [[ -n $help ]] || { echo "help > contents did not open the help window" >&2; exit 1; }
  xdotool windowfocus --sync "$help"
  # Orca has presented the window and the list before the keys come.
  sleep 3
  echo "$(now) == run $run: four Downs" >>"$marks"
  if [[ -n ${PROGRAM_BUSY_MS:-} ]]; then
    kill -STOP "$program_pid"
    xdotool key --delay "$delay" Down Down Down Down
    sleep "$(awk -v ms="$PROGRAM_BUSY_MS" 'BEGIN { print ms / 1000 }')"
    kill -CONT "$program_pid"
  elif [[ -n ${ORCA_BUSY_MS:-} ]]; then
    # Orca busy elsewhere while the keys come, as on a loaded machine: it
    # meets every event of the four Downs at once when it comes back.
    kill -STOP "$orca_pid"
    xdotool key --delay "$delay" Down Down Down Down
    sleep "$(awk -v ms="$ORCA_BUSY_MS" 'BEGIN { print ms / 1000 }')"
    kill -CONT "$orca_pid"
  else
    xdotool key --delay "$delay" Down Down Down Down
  fi
  sleep 5
  echo "$(now) == end of run $run" >>"$marks"
  kill "$program_pid"
  wait "$program_pid" 2>/dev/null || true
  program_pid=
done
stop_orca

# A run that ends after the last entry Orca wrote is not told: what Orca
# said in it may never have reached the log.
logged_until=$(grep -o '^[0-9][0-9]:[0-9][0-9]:[0-9][0-9]\.[0-9]*' "$log" | tail -n1 | cut -c1-15)
speech_with_marks "$log" "$marks" | awk -v item="$item" -v text="$text" -v until="$logged_until" '
  /^[0-9:.]+ == run [0-9]+: / { inside = 1; heardItem = heardText = 0; print; next }
  /^[0-9:.]+ == end of run/ {
    inside = 0
    if (substr($0, 1, 15) > until) {
      print "   -> not told: the Orca log ends before this run does"
      untold++
      next
    }
    printf "   -> list item %s, topic text %s\n", heardItem ? "spoken" : "MISSING",
           heardText ? "spoken" : "MISSING"
    told++; items += heardItem; texts += heardText
    next
  }
  inside {
    print "   " $0
    if (index($0, item)) heardItem = 1
    if (index($0, text)) heardText = 1
  }
  END {
    printf "list item spoken in %d of %d runs; topic text spoken in %d of %d runs", items, told, texts, told
    if (untold) printf " (%d more not told)", untold
    print ""
  }
'
