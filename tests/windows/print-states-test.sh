#!/usr/bin/env bash
# Printing from the Windows program under Wine, in the states a real printer
# is in and while the print waits:
#   print-states-test.sh CASE PROGRAM.EXE WINDOW_PROBE.EXE NAME
# A paused printer and one set to work offline give the message and no job.
# While a print waits for a printer that never answers, the program's windows
# answer Windows' messages within half a second throughout (window-probe.exe
# asks every 50 ms, as Windows does to tell a hung window), and a help window
# that was covered meanwhile is painted again. A default printer that writes
# a file asks where it goes, for as long as the technician takes; a choice
# cancelled prints nothing and says nothing. A print server that has the page
# whole and then loses its answer, or answers only past the deadline, gives
# the message by the deadline, press after press (SKARVEL_PRESSES presses, 2
# unless set). NAME is the program's, which its
# menus carry. Needs the Wine prefix, X server and scheduler of
# scripts/windows-test.sh (WINEPREFIX, DISPLAY, SKARVEL_CUPS_STATE). Each case
# is a CTest test of its own, and says PASS, FAIL or SKIP with its reason.
# shellcheck disable=SC2317 # (the cases are called by their name, by run_case)
set -uo pipefail

wanted_case=$1 program=$(winepath -w "$2") probe=$(winepath -w "$3") name=$4
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=tests/windows/wine-cases.sh
source "$here/wine-cases.sh"
# The window's answer to a message comes within half a second.
answer_limit_ms=500

scratch=$(mktemp -d "${TMPDIR:-/tmp}/skarvel-print-states.XXXXXX")
program_pid=
listener_pid=
cover_pid=
keeper_pid=
# Whatever the case started ends with it, so that the next case finds no
# window or process of it.
cleanup() {
  end_program
  [[ -n $keeper_pid ]] && kill "$keeper_pid" 2>/dev/null
  [[ -n $listener_pid ]] && kill "$listener_pid" 2>/dev/null
  [[ -n $cover_pid ]] && kill "$cover_pid" 2>/dev/null
  wineserver -k 2>/dev/null
  wineserver -w
  rm -rf "$scratch"
}
trap cleanup EXIT

# The program's start is not what these cases test: a start under Wine that
# shows no window (once seen, its log empty) is told and tried once more.
start_program() {
  local attempt
  for attempt in 1 2; do
    env "$@" wine "$program" >"$scratch/program.log" 2>&1 &
    program_pid=$!
    window=$(wait_for_new_window "$title" 60)
    [[ -n $window ]] && return 0
    echo "print-states: no window at start $attempt; shown: $(xdotool search --onlyvisible \
      --name . getwindowname %@ 2>/dev/null | tr '\n' '|')" >&2
    stop_program
  done
  return 1
}

# --- printers that will not print now ------------------------------------------
# Wine's spooler keeps a printer's status where the spooler reports it from
# (PRINTER_INFO_6), and cannot be told to pause a printer; a printer set to
# work offline is set as Windows sets it. The printer is made ready again
# whatever the case found.
set_state() { # paused|offline 1|0
  if [[ $1 == paused ]]; then
    wine reg add "HKLM\\System\\CurrentControlSet\\Control\\Print\\Printers\\$cups_printer" \
      /v Status /t REG_DWORD /d "$2" /f >/dev/null 2>&1
  else
    wine "$probe" work-offline "$cups_printer" "$2"
  fi
}
printer_in_state_shows_the_message() { # paused|offline
  have_scheduler || return
  if ! set_state "$1" 1; then
    fail "$case" "the printer could not be made $1"
    return
  fi
  if ! start_program; then
    fail "$case" "no window titled '$title' within 60 s: $(tail -5 "$scratch/program.log")"
  elif ! open_help; then
    fail "$case" "no help window within 20 s"
  else
    before=$(jobs_done)
    pressed=$(now_ms)
    xdotool key space
    if ! expect_message_box; then
      fail "$case" "no message box within $message_limit_ms ms of the press (${box_ms:-none})"
    else
      # Past the deadline: a job would be in the scheduler by now.
      while (($(now_ms) <= pressed + message_limit_ms)); do sleep 0.2; done
      if (($(jobs_done) != before)); then
        fail "$case" "the message showed, and a job reached the printer"
      else
        pass "$case: the message box $box_ms ms after the press, no job"
      fi
    fi
  fi
  stop_program
  set_state "$1" 0 || fail "$case" "the printer could not be made ready again"
}
case_paused_printer_shows_the_message() { printer_in_state_shows_the_message paused; }
case_offline_printer_shows_the_message() { printer_in_state_shows_the_message offline; }

# The program behind a print server that passes through to the scheduler
# while the program starts and goes wrong as FAULT says (hang unless given)
# once its help window is open; fails the case with the reason when any step
# of that does not happen. (Not in a subshell, so that listener_pid is set.)
help_behind_failing_server() { # [FAULT]
  start_print_server "$scratch" "$@" >"$scratch/print-server"
  if [[ ! -s $scratch/print-server ]]; then
    fail "$case" "the print server stand-in did not start"
  elif ! start_program CUPS_SERVER="$(<"$scratch/print-server")"; then
    fail "$case" "no window within 60 s: $(tail -5 "$scratch/program.log")"
  elif ! open_help; then
    fail "$case" "no help window within 20 s"
  elif ! break_print_server; then
    fail "$case" "the print server stand-in could not be made to go wrong (${1:-hang})"
  else
    return 0
  fi
  return 1
}

# --- a print that waits ------------------------------------------------------------
# A print server that hangs once the program has started (see
# print-server-stand-in.py): the print waits until its deadline.
case_window_answers_while_a_print_waits() {
  have_scheduler || return
  help_behind_failing_server || return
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
    fail "$case" "$(IFS=';'; echo "${problems[*]}")"
  else
    pass "$case: $sent messages answered within $longest ms, painted again, the message box $box_ms ms after the press"
  fi
}

# --- a print server that goes wrong once it has the page --------------------------
# Wine's spooler hands the page to CUPS inside EndDoc, and learns from the
# server's answer alone that it has it; an EndDoc that does not return in
# time is as likely a server that stopped before it had the page. Each press
# gives the message by its deadline, never a print reported done and nothing
# else; the page that such a server passes on comes too, and is counted.
presses=${SKARVEL_PRESSES:-2}
# Past the deadline, the message box; a page, once the scheduler has the
# job, within a few seconds more.
outcome_within_ms=$((message_limit_ms + 8000))
server_fault_case() { # FAULT
  local message page outcomes=() told before
  have_scheduler || return
  help_behind_failing_server "$1" || return
  for _ in $(seq "$presses"); do
    before=$(pages_printed)
    xdotool windowfocus --sync "$help"
    pressed=$(now_ms)
    xdotool key space
    message=no page=no
    expect_message_box && message=yes
    while (($(now_ms) <= pressed + outcome_within_ms)); do
      (($(pages_printed) > before)) && break
      sleep 0.2
    done
    (($(pages_printed) > before)) && page=yes
    case $message$page in
    yesno) outcomes+=("message ${box_ms} ms") ;;
    yesyes) outcomes+=("message ${box_ms} ms, and the page") ;;
    noyes) outcomes+=("NO MESSAGE: the page") ;;
    *) outcomes+=("NEITHER") ;;
    esac
  done
  told=$(IFS=','; echo "${outcomes[*]}")
  if [[ $told == *NO\ MESSAGE* || $told == *NEITHER* ]]; then
    fail "$case" "$presses presses: $told"
  else
    pass "$case: $presses presses, the message by the deadline each: $told"
  fi
}
case_server_loses_its_answer() { server_fault_case lose-answer; }
# Its answer comes well after the print's deadline.
case_server_answers_late() { server_fault_case slow:15; }

# --- a printer that writes a file --------------------------------------------------
# The technician takes longer to choose than a print's deadline, then saves
# or cancels.
choose_for_s=10
file_printer_takes_the_choice() { # save|cancel
  local choice=$1 file=$scratch/page-$1.pdf
  have_scheduler || return
  # The keeper of the file printer runs for as long as the case.
  wine "$probe" file-printer "SkarvelFile" 300 >"$scratch/keeper" 2>&1 &
  keeper_pid=$!
  for _ in $(seq 200); do grep -q ready "$scratch/keeper" 2>/dev/null && break; sleep 0.1; done
  if ! grep -q ready "$scratch/keeper" 2>/dev/null; then
    fail "$case" "no printer that writes a file: $(cat "$scratch/keeper")"
    return
  fi
  if ! start_program; then
    fail "$case" "no window titled '$title' within 60 s: $(tail -5 "$scratch/program.log")"
    return
  fi
  if ! open_help; then
    fail "$case" "no help window within 20 s"
    return
  fi
  before=$(jobs_done)
  pressed=$(now_ms)
  xdotool key space
  if ! dialog=$(wait_for_new_window "Save As" 15); then
    fail "$case" "no Save dialog within 15 s of the press"
    return
  fi
  asked_ms=$(($(now_ms) - pressed))
  sleep "$choose_for_s"
  xdotool windowfocus --sync "$dialog"
  if [[ $choice == save ]]; then
    xdotool key ctrl+a
    xdotool type --delay 20 "$(winepath -w "$file")"
    xdotool key Return
  else
    xdotool key Escape
  fi
  chosen=$(now_ms)
  # The file, or after a cancel nothing; and no message either way.
  while (($(now_ms) <= chosen + 5000)); do
    [[ -s $file ]] && break
    sleep 0.1
  done
  written_ms=$(($(now_ms) - chosen))
  box=
  box=$(wait_for_new_window "$box_title" 5) || box=
  problems=()
  [[ -n $box ]] && problems+=("the message box showed")
  if [[ $choice == save ]]; then
    [[ -s $file ]] || problems+=("no file at $file within 5 s of the choice")
  else
    [[ -e $file ]] && problems+=("a file was written after the choice was cancelled")
  fi
  (($(jobs_done) == before)) || problems+=("a job reached the scheduler")
  if ((${#problems[@]})); then
    fail "$case" "$(IFS=';'; echo "${problems[*]}")"
  elif [[ $choice == save ]]; then
    pass "$case: the Save dialog $asked_ms ms after the press, left open ${choose_for_s} s, the file written $written_ms ms after the choice, no message"
  else
    pass "$case: the Save dialog left open ${choose_for_s} s and cancelled: no file, no job, no message"
  fi
}
case_file_printer_asks_where_the_file_goes() { file_printer_takes_the_choice save; }
case_file_printer_choice_cancelled() { file_printer_takes_the_choice cancel; }

run_case "$wanted_case"
