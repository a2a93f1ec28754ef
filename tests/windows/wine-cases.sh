# shellcheck shell=bash
# What the tests of the Windows program under Wine share, sourced by them:
# the program's window titles, running and reporting one case, finding
# windows, the help window's print button, the printer-error message, the
# scheduler's jobs and ending the program. The sourcing script sets `name`
# (the program's name, which its menus carry), `window` (the calculator's
# window) and `program_pid`.
# shellcheck disable=SC2034,SC2154 # (set here and read there, and the other way)

title="Halvorne, LLC"
help_title="SKARVEL HELP FILE"
box_title="printer error"
# From the press of print: the printer's deadline, then the message box
# within ten seconds.
message_limit_ms=10000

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
# Runs the one case the script is asked for, the function case_NAME, with
# `case` set to NAME, and ends as CTest reads it: 0 passed, 1 failed, 77
# skipped, 2 no such case.
run_case() { # NAME
  case=$1
  if [[ $(type -t "case_$case") != function ]]; then
    echo "no case $case in $0" >&2
    exit 2
  fi
  "case_$case"
  echo "$passed passed, $failed failed, $skipped skipped"
  ((failed == 0)) || exit 1
  ((passed > 0 || skipped == 0)) || exit 77
  exit 0
}
now_ms() { date +%s%3N; }

# Waits for a window with exactly this title besides those given; prints it.
wait_for_new_window() { # TITLE TIMEOUT_S [KNOWN...]
  local wanted=$1 limit=$2
  shift 2
  local deadline=$(($(date +%s) + limit)) id
  while (($(date +%s) <= deadline)); do
    for id in $(xdotool search --onlyvisible --name "^$wanted\$" 2>/dev/null); do
      if [[ " $* " != *" $id "* ]]; then
        echo "$id"
        return 0
      fi
    done
    sleep 0.05
  done
  return 1
}

# Opens the calculator's help menu from the keyboard and waits until it shows
# (a menu's window carries the program's name).
open_help_menu() {
  xdotool windowfocus --sync "$window"
  xdotool key alt+h
  wait_for_new_window "$name" 5 >/dev/null
}

# Opens the help window from the calculator's menu, with the focus on its
# print button; sets help. With `picture`, the caller's read_window looks at
# the help window first.
open_help() { # [picture]
  open_help_menu || return 1
  xdotool key c
  help=$(wait_for_new_window "$help_title" 20) || return 1
  xdotool windowfocus --sync "$help"
  sleep 0.5
  [[ ${1:-} == picture ]] && read_window "$help" help >/dev/null
  # The topic list has the focus; Tab goes on to print.
  xdotool key Tab
}

# Opens the help window and presses print; sets help and pressed (ms).
press_print() { # [picture]
  open_help "$@" || return 1
  pressed=$(now_ms)
  xdotool key space
}

# The message box within ten seconds of the press; dismissed with its OK.
# Sets box_ms.
expect_message_box() {
  local box
  box_ms=
  box=$(wait_for_new_window "$box_title" $((message_limit_ms / 1000 + 5))) || return 1
  box_ms=$(($(now_ms) - pressed))
  xdotool windowfocus --sync "$box" key Return
  ((box_ms <= message_limit_ms))
}

# Whether the private scheduler of scripts/windows-test.sh runs, with the
# printer Wine's spooler hands its pages to; sets cups_server and
# cups_printer. The case is skipped when it does not.
have_scheduler() {
  if [[ -f ${SKARVEL_CUPS_STATE:-}/skip ]]; then
    skip "$case" "no private scheduler: $(cat "$SKARVEL_CUPS_STATE/skip")"
    return 1
  fi
  cups_server=$(<"$SKARVEL_CUPS_STATE/server")
  cups_printer=$(<"$SKARVEL_CUPS_STATE/printer")
}

jobs_done() {
  lpstat -h "$cups_server" -W all -o 2>/dev/null | grep -c "^$cups_printer-" || true
}

# Ends the program and its print helper; stop_program then waits for every
# Windows process of the prefix, so it is not for use while another one is
# meant to go on.
end_program() {
  [[ -n $program_pid ]] || return 0
  kill "$program_pid" 2>/dev/null
  wine taskkill /f /im skarvel-calculator.exe >/dev/null 2>&1
  wine taskkill /f /im skarvel-spooler.exe >/dev/null 2>&1
  wait "$program_pid" 2>/dev/null
  program_pid=
}

stop_program() {
  end_program
  wineserver -w
}

# Starts a print server that passes every connection through to the
# scheduler until break_print_server makes it go wrong as FAULT says (hang
# unless given; print-server-stand-in.py); sets listener_pid and prints the
# server's address for CUPS_SERVER. Wine's spooler asks it for printers as
# the program starts, so the program is started first and the server broken
# after.
start_print_server() { # SCRATCH_DIR [FAULT]
  local port_file=$1/listener-port
  rm -f "$port_file"
  python3 "$(dirname "${BASH_SOURCE[0]}")/print-server-stand-in.py" "$port_file" \
    "$cups_server" 300 "${2:-hang}" &
  listener_pid=$!
  for _ in $(seq 100); do [[ -s $port_file ]] && break; sleep 0.05; done
  [[ -s $port_file ]] && echo "127.0.0.1:$(<"$port_file")"
}

break_print_server() {
  kill -USR1 "$listener_pid"
}

# The jobs the scheduler has printed.
pages_printed() {
  lpstat -h "$cups_server" -W completed -o 2>/dev/null | grep -c "^$cups_printer-" || true
}
