#!/usr/bin/env bash
# Printing from the Windows program under Wine, in the states a real printer
# is in and while the print waits:
#   print-states-test.sh PROGRAM.EXE WINDOW_PROBE.EXE
# A paused printer gives the message and no job. While a print waits for a
# printer that never answers, the program's windows answer Windows' messages
# within half a second throughout (window-probe.exe asks every 50 ms, as
# Windows does to tell a hung window), and a help window that was covered
# meanwhile is painted again. Needs the Wine prefix, X server and scheduler of
# scripts/windows-test.sh (WINEPREFIX, DISPLAY, SKARVEL_CUPS_STATE). Each case
# says PASS, FAIL or SKIP with its reason; the script fails when any case
# failed.
set -uo pipefail

program=$(winepath -w "$1") probe=$(winepath -w "$2")
here=$(cd "$(dirname "$0")" && pwd)
title="Halvorne, LLC"
help_title="SKARVEL HELP FILE"
box_title="printer error"
# From the press of print: the message within ten seconds; the window's
# answer to a message within half a second.
message_limit_ms=10000
answer_limit_ms=500

scratch=$(mktemp -d "${TMPDIR:-/tmp}/skarvel-print-states.XXXXXX")
program_pid=
listener_pid=
cover_pid=
cleanup() {
  [[ -n $program_pid ]] && kill "$program_pid" 2>/dev/null
  [[ -n $listener_pid ]] && kill "$listener_pid" 2>/dev/null
  [[ -n $cover_pid ]] && kill "$cover_pid" 2>/dev/null
  rm -rf "$scratch"
}
trap cleanup EXIT

passed=0 failed=0 skipped=0
pass() {
  echo "PASS   : $1"
  passed=$((passed + 1))
}
fail() {
  echo "FAIL!  : $1: $2"
  failed=$((failed + 1))
}
skip() {
  echo "SKIP   : $1: $2"
  skipped=$((skipped + 1))
}
now_ms() { date +%s%3N; }

start_program() {
  env "$@" wine "$program" >"$scratch/program.log" 2>&1 &
  program_pid=$!
  window=$(timeout 60 xdotool search --sync --onlyvisible --name "^$title\$" | head -n1)
  [[ -n $window ]]
}

stop_program() {
  [[ -n $program_pid ]] || return 0
  kill "$program_pid" 2>/dev/null
  wine taskkill /f /im skarvel-calculator.exe >/dev/null 2>&1
  wait "$program_pid" 2>/dev/null
  program_pid=
  wineserver -w
}

wait_for_window() { # TITLE TIMEOUT_S
  local deadline=$(($(date +%s) + $2)) id
  while (($(date +%s) <= deadline)); do
    id=$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -n1)
    [[ -n $id ]] && { echo "$id"; return 0; }
    sleep 0.05
  done
  return 1
}

# Opens the help window from the calculator's menu, with the focus on its
# print button; sets help.
open_help() {
  xdotool windowfocus --sync "$window" key alt+h
  sleep 0.5
  xdotool key c
  help=$(wait_for_window "$help_title" 20) || return 1
  xdotool windowfocus --sync "$help"
  sleep 0.5
  # The topic list has the focus; Tab goes on to print.
  xdotool key Tab
}

# The message box within ten seconds of the press; dismissed with its OK.
expect_message_box() {
  local box
  box_ms=
  box=$(wait_for_window "$box_title" $((message_limit_ms / 1000 + 5))) || return 1
  box_ms=$(($(now_ms) - pressed))
  xdotool windowfocus --sync "$box" key Return
  ((box_ms <= message_limit_ms))
}

jobs_done() {
  lpstat -h "$cups_server" -W all -o 2>/dev/null | grep -c "^$cups_printer-" || true
}

if [[ -f ${SKARVEL_CUPS_STATE:-}/skip ]]; then
  for case in paused_printer_shows_the_message window_answers_while_a_print_waits; do
    skip $case "no private scheduler: $(cat "$SKARVEL_CUPS_STATE/skip")"
  done
  echo "$passed passed, $failed failed, $skipped skipped"
  exit 0
fi
cups_server=$(<"$SKARVEL_CUPS_STATE/server")
cups_printer=$(<"$SKARVEL_CUPS_STATE/printer")

# --- a paused printer ----------------------------------------------------------
case=paused_printer_shows_the_message
if ! wine "$probe" printer "$cups_printer" 1; then
  fail $case "the printer could not be paused"
elif ! start_program; then
  fail $case "no window titled '$title' within 60 s: $(tail -5 "$scratch/program.log")"
elif ! open_help; then
  fail $case "no help window within 20 s"
else
  before=$(jobs_done)
  pressed=$(now_ms)
  xdotool key space
  if ! expect_message_box; then
    fail $case "no message box within $message_limit_ms ms of the press (${box_ms:-none})"
  else
    # Past the deadline: a job would be in the scheduler by now.
    while (($(now_ms) <= pressed + message_limit_ms)); do sleep 0.2; done
    if (($(jobs_done) != before)); then
      fail $case "the message showed, and a job reached the printer"
    else
      pass "$case: the message box $box_ms ms after the press, no job"
    fi
  fi
fi
stop_program
wine "$probe" printer "$cups_printer" 0 || fail $case "the printer could not be resumed"

# --- a print that waits ------------------------------------------------------------
# A print server that hangs once the program has started (see
# print-server-stand-in.py): the print waits until its deadline.
case=window_answers_while_a_print_waits
port_file=$scratch/listener-port
python3 "$here/print-server-stand-in.py" "$port_file" "$cups_server" 300 &
listener_pid=$!
for _ in $(seq 100); do [[ -s $port_file ]] && break; sleep 0.05; done
if [[ ! -s $port_file ]]; then
  fail $case "the print server stand-in did not start"
elif ! start_program CUPS_SERVER="127.0.0.1:$(<"$port_file")"; then
  fail $case "no window within 60 s: $(tail -5 "$scratch/program.log")"
elif ! open_help; then
  fail $case "no help window within 20 s"
elif ! kill -USR1 "$listener_pid"; then
  fail $case "the print server stand-in could not be made to hang"
else
  wine "$probe" answers "$help_title" 9 >"$scratch/answers" 2>&1 &
  probe_pid=$!
  sleep 0.3
  pressed=$(now_ms)
  xdotool key space
  # The window as the print shows it, then covered for a second and
  # uncovered while the print still waits: it paints itself again.
  sleep 1
  import -window "$help" "$scratch/before.png" 2>/dev/null
  eval "$(xdotool getwindowgeometry --shell "$help")"
  xmessage -geometry "${WIDTH}x${HEIGHT}+${X}+${Y}" -bg black -fg black \
    "$(printf 'cover%.0s ' $(seq 200))" >/dev/null 2>&1 &
  cover_pid=$!
  sleep 1
  kill "$cover_pid" 2>/dev/null
  wait "$cover_pid" 2>/dev/null
  cover_pid=
  sleep 1
  import -window "$help" "$scratch/after.png" 2>/dev/null
  still_waiting=$(($(now_ms) - pressed < 8000))
  differing=$(compare -metric AE "$scratch/before.png" "$scratch/after.png" null: 2>&1)
  box_seen=yes
  expect_message_box || box_seen=
  wait "$probe_pid"
  read -r _ longest _ hung _ sent <"$scratch/answers"
  problems=()
  [[ -n $box_seen ]] || problems+=("no message box within $message_limit_ms ms of the press (${box_ms:-none})")
  ((still_waiting)) || problems+=("the print ended before the window was uncovered")
  [[ $differing == 0 ]] || problems+=("$differing pixels of the help window were not painted again")
  if [[ -z ${longest:-} ]]; then
    problems+=("the probe found no window: $(cat "$scratch/answers")")
  else
    ((longest < answer_limit_ms)) || problems+=("a message waited $longest ms for its answer")
    ((hung == 0)) || problems+=("Windows called the window hung")
  fi
  if ((${#problems[@]})); then
    fail $case "$(IFS=';'; echo "${problems[*]}")"
  else
    pass "$case: $sent messages answered within $longest ms, painted again, the message box $box_ms ms after the press"
  fi
fi
stop_program
kill "$listener_pid" 2>/dev/null
listener_pid=
wineserver -k
wineserver -w

echo "$passed passed, $failed failed, $skipped skipped"
((failed == 0))
