#!/usr/bin/env bash
# The Windows installer and the program it installs, under Wine, as a
# technician and an IT department use them:
#   installed-program-test.sh SETUP.EXE NAME VERSION PUBLISHER APP_ID
# Needs the Wine prefix, X server and scheduler of scripts/windows-test.sh
# (WINEPREFIX, DISPLAY, SKARVEL_CUPS_STATE). Each case says PASS, FAIL or
# SKIP with its reason; the script fails when any case failed.
set -uo pipefail

setup=$1 name=$2 version=$3 publisher=$4 app_id=$5
here=$(cd "$(dirname "$0")" && pwd)
install_dir="C:\\Program Files\\$name"
install_path="$WINEPREFIX/drive_c/Program Files/$name"
shortcut="$WINEPREFIX/drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs/$name.lnk"
uninstall_key="HKLM\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\$app_id"
title="Halvorne, LLC"
help_title="SKARVEL HELP FILE"
box_title="printer error"
# From the press of print: the printer's deadline, then the message box
# within ten seconds.
message_limit_ms=10000

scratch=$(mktemp -d "${TMPDIR:-/tmp}/skarvel-installed.XXXXXX")
program_pid=
listener_pid=
cleanup() {
  [[ -n $program_pid ]] && kill "$program_pid" 2>/dev/null
  [[ -n $listener_pid ]] && kill "$listener_pid" 2>/dev/null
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

# The installed program, as the Start menu starts it: its own DLLs only.
start_program() {
  env -u WINEPATH -u QT_PLUGIN_PATH -u QT_QPA_PLATFORM "$@" \
    wine "$install_dir\\skarvel-calculator.exe" >"$scratch/program.log" 2>&1 &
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

# The text a window shows, read off its picture. At the windows' 8-point face
# it reads reliably at four times the size with every pixel kept sharp; a
# smoothed enlargement blurs digits into each other (1.0 read as 1.5).
read_window() { # WINDOW NAME
  import -window "$1" "$scratch/$2.png" 2>/dev/null || return 1
  if [[ -n ${SKARVEL_SCREENSHOT_DIR:-} ]]; then
    mkdir -p "$SKARVEL_SCREENSHOT_DIR"
    cp "$scratch/$2.png" "$SKARVEL_SCREENSHOT_DIR/windows-$2.png"
  fi
  convert "$scratch/$2.png" -colorspace Gray -filter point -resize 400% "$scratch/$2-large.png" &&
    tesseract "$scratch/$2-large.png" - --psm 6 2>/dev/null
}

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

jobs_done() {
  lpstat -h "$cups_server" -W all -o 2>/dev/null | grep -c "^$cups_printer-" || true
}

reg_value() { # KEY VALUE
  wine reg query "$1" /v "$2" 2>/dev/null | tr -d '\r' | sed -n "s/^ *$2 *REG_[A-Z]* *//p"
}

# --- install -----------------------------------------------------------------
case=silent_install
if ! wine "$setup" /S; then
  fail $case "the installer failed"
else
  wineserver -w
  problems=()
  [[ -f $install_path/skarvel-calculator.exe ]] || problems+=("no program in $install_dir")
  [[ -f $install_path/uninstall.exe ]] || problems+=("no uninstaller")
  [[ -f $shortcut ]] || problems+=("no Start menu entry")
  for pair in "DisplayName=$name" "DisplayVersion=$version" "Publisher=$publisher"; do
    shown=$(reg_value "$uninstall_key" "${pair%%=*}")
    [[ $shown == "${pair#*=}" ]] ||
      problems+=("Apps & features ${pair%%=*} is '$shown', not '${pair#*=}'")
  done
  [[ -n $(reg_value "$uninstall_key" QuietUninstallString) ]] ||
    problems+=("no silent uninstall registered")
  if ((${#problems[@]})); then
    fail $case "$(IFS=';'; echo "${problems[*]}")"
  else
    pass "$case: $(du -sh "$install_path" | cut -f1) in $install_dir, a Start menu entry, '$name' $version by $publisher in Apps & features"
  fi
fi

# --- calculate and the About box ---------------------------------------------
case=installed_program_calculates
if ! start_program; then
  fail $case "no window titled '$title' within 60 s: $(tail -5 "$scratch/program.log")"
else
  xdotool windowfocus --sync "$window"
  sleep 0.5
  # Deflection 0.01 mm, distance 100 mm, from the keyboard alone.
  xdotool type --delay 50 "0.01"
  xdotool key --delay 100 Tab Down Down Tab
  xdotool type --delay 50 "100"
  xdotool key --delay 100 Tab Down Down Tab space
  sleep 1
  shown=$(read_window "$window" calculator)
  if grep -qF "0.34 arc min" <<<"$shown" && grep -qF "The Drive is Good" <<<"$shown"; then
    pass "$case: 0.01 mm over 100 mm shows 0.34 arc min, The Drive is Good"
  else
    fail $case "the window shows: $(tr '\n' ' ' <<<"$shown")"
  fi

  case=about_box_shows_the_version
  open_help_menu
  xdotool key a
  if about=$(wait_for_new_window "$title" 20 "$window"); then
    sleep 0.5
    shown=$(read_window "$about" about)
    if grep -qF "Version number: $version" <<<"$shown"; then
      pass "$case: Version number: $version"
    else
      fail $case "the About box shows: $(tr '\n' ' ' <<<"$shown")"
    fi
    # Its Close button has the focus. (Closing it with Alt+C would leave the
    # release of Alt to the calculator, whose menu bar then takes the next
    # Alt+H as the end of keyboard navigation.)
    xdotool windowfocus --sync "$about" key space
  else
    fail $case "no About box within 20 s"
  fi
fi

# --- printing ----------------------------------------------------------------
# Opens the help window from the calculator's menu and presses its print
# button; sets help and pressed (ms).
press_print() {
  open_help_menu || return 1
  xdotool key c
  help=$(wait_for_new_window "$help_title" 20) || return 1
  xdotool windowfocus --sync "$help"
  sleep 0.5
  [[ ${1:-} == picture ]] && read_window "$help" help >/dev/null
  # The topic list has the focus; Tab goes on to print.
  xdotool key Tab
  pressed=$(now_ms)
  xdotool key space
}

# The message box, within ten seconds of the press; dismissed with its OK.
# Sets box_ms.
expect_message_box() {
  local box
  box_ms=
  box=$(wait_for_new_window "$box_title" $((message_limit_ms / 1000 + 5))) || return 1
  box_ms=$(($(now_ms) - pressed))
  xdotool windowfocus --sync "$box" key Return
  ((box_ms <= message_limit_ms))
}

timings=$scratch/timings
if [[ -f ${SKARVEL_CUPS_STATE:-}/skip ]]; then
  for case in print_reaches_the_spooler no_printer_shows_the_message printer_that_never_answers_shows_the_message; do
    skip $case "no private scheduler: $(cat "$SKARVEL_CUPS_STATE/skip")"
  done
else
  cups_server=$(<"$SKARVEL_CUPS_STATE/server")
  cups_printer=$(<"$SKARVEL_CUPS_STATE/printer")

  case=print_reaches_the_spooler
  if [[ -z $program_pid ]]; then
    fail $case "the program did not start"
  else
    before=$(jobs_done)
    if ! press_print picture; then
      fail $case "no help window within 20 s"
    else
      arrived=
      limit=$((pressed + message_limit_ms))
      while (($(now_ms) <= limit)); do
        if (($(jobs_done) > before)); then
          arrived=$(($(now_ms) - pressed))
          break
        fi
        sleep 0.05
      done
      # Past the deadline: a second job or the message would be there by now.
      while (($(now_ms) <= limit)); do sleep 0.2; done
      after=$(jobs_done)
      box=$(xdotool search --onlyvisible --name "^$box_title\$" 2>/dev/null | head -n1)
      if [[ -z $arrived ]]; then
        fail $case "no job reached the scheduler within $message_limit_ms ms"
      elif ((after - before != 1)); then
        fail $case "$((after - before)) jobs reached the scheduler"
      elif [[ -n $box ]]; then
        fail $case "a job printed and the message box showed too"
      else
        pass "$case: one job in the scheduler $arrived ms after the press, no message"
        echo "a job arriving: $arrived ms" >>"$timings"
      fi
    fi
  fi
  stop_program

  # No printer at all: Wine's spooler finds no scheduler, so Windows has no
  # default printer.
  case=no_printer_shows_the_message
  if ! start_program CUPS_SERVER="$scratch/no-scheduler.sock"; then
    fail $case "the program did not start"
  elif ! press_print; then
    fail $case "no help window within 20 s"
  elif expect_message_box; then
    pass "$case: the message box $box_ms ms after the press"
    echo "no printer: $box_ms ms" >>"$timings"
  else
    fail $case "no message box within $message_limit_ms ms of the press (${box_ms:-none})"
  fi
  stop_program

  # A print server that hangs: it answers while the program starts, then
  # takes every connection and never answers. Whatever spooler call the
  # print waits in, the message comes by the deadline.
  case=printer_that_never_answers_shows_the_message
  port_file=$scratch/listener-port
  python3 "$here/print-server-stand-in.py" "$port_file" "$cups_server" 300 &
  listener_pid=$!
  for _ in $(seq 100); do [[ -s $port_file ]] && break; sleep 0.05; done
  if [[ ! -s $port_file ]]; then
    fail $case "the print server stand-in did not start"
  elif ! start_program CUPS_SERVER="127.0.0.1:$(<"$port_file")"; then
    fail $case "no window within 60 s: $(tail -5 "$scratch/program.log")"
  elif ! kill -USR1 "$listener_pid"; then
    fail $case "the print server stand-in could not be made to hang"
  elif ! press_print; then
    fail $case "no help window within 20 s"
  elif expect_message_box; then
    pass "$case: the message box $box_ms ms after the press"
    echo "a printer that never answers: $box_ms ms" >>"$timings"
  else
    fail $case "no message box within $message_limit_ms ms of the press (${box_ms:-none})"
  fi
  stop_program
  kill "$listener_pid" 2>/dev/null
  listener_pid=
  wineserver -k
  wineserver -w
fi
[[ -f $timings ]] && sed 's/^/TIMING : /' "$timings"

# --- uninstall ---------------------------------------------------------------
case=silent_uninstall_leaves_nothing
stop_program
if [[ ! -f $install_path/uninstall.exe ]]; then
  fail $case "nothing to uninstall"
else
  wine "$install_dir\\uninstall.exe" /S
  # The uninstaller runs on from a copy of itself in the temporary folder.
  wineserver -w
  problems=()
  [[ -e $install_path ]] && problems+=("left in $install_dir: $(cd "$install_path" && find . | tr '\n' ' ')")
  [[ -e $shortcut ]] && problems+=("the Start menu entry is still there")
  # (The test's own printers are called Skarvel... too.)
  left=$(find "$WINEPREFIX/drive_c" \( -iname '*skarvel-calculator*' -o -iname "*$name*" \) 2>/dev/null)
  [[ -n $left ]] && problems+=("files named after the program: $left")
  wine regedit /E "Z:$scratch/registry.reg" >/dev/null 2>&1
  wineserver -w
  # regedit writes UTF-16.
  entries=$(iconv -f UTF-16LE -t UTF-8 "$scratch/registry.reg" 2>/dev/null |
    grep -iE "skarvel[- ]calculator|${app_id//./[.]}" | head -5)
  [[ -s $scratch/registry.reg ]] || problems+=("the registry could not be read")
  [[ -n $entries ]] && problems+=("registry entries: $entries")
  if ((${#problems[@]})); then
    fail $case "$(IFS=';'; echo "${problems[*]}")"
  else
    pass "$case: no file, no Start menu entry, no registry entry"
  fi
fi

echo "$passed passed, $failed failed, $skipped skipped"
((failed == 0))
