#!/usr/bin/env bash
# The Windows installer and the program it installs, under Wine, as a
# technician and an IT department use them, one case a run:
#   installed-program-test.sh CASE SETUP.EXE NAME VERSION PUBLISHER APP_ID
#                             EARLIER_SETUP.EXE EARLIER_VERSION RUN_COMMAND.EXE
#                             WINDOW_PROBE.EXE
# (tests/windows/installer-cases.sh says what each one is).
# Each case is a CTest test of its own. A case makes the install it starts
# from, or shares it with others as a CTest fixture: the install it sets up
# and the removal that ends it are cases themselves
# (tests/windows/CMakeLists.txt).
# Needs the Wine prefix, X server and scheduler of scripts/windows-test.sh
# (WINEPREFIX, DISPLAY, SKARVEL_CUPS_STATE). The case says PASS, FAIL or SKIP
# with its reason.
# shellcheck disable=SC2317 # (the cases are called by their name, by run_case)
set -uo pipefail

here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=tests/windows/wine-cases.sh
source "$here/wine-cases.sh"
# shellcheck source=tests/windows/installer-cases.sh
source "$here/installer-cases.sh" "$@"

scratch=$(mktemp -d "${TMPDIR:-/tmp}/skarvel-installed.XXXXXX")
program_pid=
listener_pid=
# Whatever the case started ends with it, so that the next case finds no
# window or process of it.
cleanup() {
  end_program
  [[ -n $listener_pid ]] && kill "$listener_pid" 2>/dev/null
  wineserver -k 2>/dev/null
  wineserver -w
  rm -rf "$scratch"
}
trap cleanup EXIT
program_dir=$install_dir

# A window's picture, kept in SKARVEL_SCREENSHOT_DIR too when it is set.
picture() { # WINDOW NAME
  import -window "$1" "$scratch/$2.png" 2>/dev/null || return 1
  if [[ -n ${SKARVEL_SCREENSHOT_DIR:-} ]]; then
    mkdir -p "$SKARVEL_SCREENSHOT_DIR"
    cp "$scratch/$2.png" "$SKARVEL_SCREENSHOT_DIR/windows-$2.png"
  fi
}

# The text of the program's own windows, read off their picture: Qt draws
# their controls itself, so Windows has no text of theirs to give. At the
# windows' 8-point face it reads reliably at four times the size with every
# pixel kept sharp; a smoothed enlargement blurs digits into each other (1.0
# read as 1.5).
read_window() { # WINDOW NAME
  picture "$1" "$2" || return 1
  convert "$scratch/$2.png" -colorspace Gray -filter point -resize 400% "$scratch/$2-large.png" &&
    tesseract "$scratch/$2-large.png" - --psm 6 2>/dev/null
}

# NSIS's uninstaller started without _?= hands itself to a copy and ends at
# once; whatever runs of it (or of an installer's) is waited for by its name.
wait_for_setup_processes() {
  local deadline=$(($(date +%s) + 60))
  while pgrep -f -i '^[a-z]:\\.*(\\un|uninstall|-setup)\.exe' >/dev/null; do
    (($(date +%s) <= deadline)) || return 1
    sleep 0.2
  done
}

# Sets problems to what a whole install in FOLDER, with the Start menu entry
# SHORTCUT and the Apps & features entry KEY, lacks.
find_install_problems() { # FOLDER SHORTCUT KEY
  problems=()
  [[ -f $1/skarvel-calculator.exe ]] || problems+=("no program in $1")
  [[ -f $1/uninstall.exe ]] || problems+=("no uninstaller")
  [[ -f $2 ]] || problems+=("no Start menu entry")
  for pair in "DisplayName=$name" "DisplayVersion=$version" "Publisher=$publisher"; do
    shown=$(reg_value "$3" "${pair%%=*}")
    [[ $shown == "${pair#*=}" ]] ||
      problems+=("Apps & features ${pair%%=*} is '$shown', not '${pair#*=}'")
  done
  [[ -n $(reg_value "$3" QuietUninstallString) ]] ||
    problems+=("no silent uninstall registered")
}

report_problems() { # CASE PASS_MESSAGE
  if ((${#problems[@]})); then
    fail "$1" "$(IFS=';'; echo "${problems[*]}")"
  else
    pass "$1: $2"
  fi
}

# Runs the quiet uninstall command registered under KEY, as a deployment tool
# does (with RUN_COMMAND.EXE's OPTIONS), and passes CASE when it ended with 0
# and left nothing of the install in FOLDER with the Start menu entry SHORTCUT.
check_quiet_uninstall() { # CASE KEY FOLDER SHORTCUT [OPTION...]
  local case=$1 key=$2 folder=$3 link=$4 quiet status
  shift 4
  quiet=$(reg_value "$key" QuietUninstallString)
  if [[ -z $quiet ]]; then
    fail "$case" "no quiet uninstall command registered in $key"
    return
  fi
  run_command "$@" "$quiet"
  status=$?
  # Whatever the uninstaller left to run after it is waited for too.
  wineserver -w
  find_leftovers "$folder" "$link"
  ((status == 0)) || problems+=("exit code $status")
  report_problems "$case" "$quiet: exit code 0, no file, no Start menu entry, no registry entry"
}

# Passes CASE when a run that ended with STATUS while the program ran left
# the install as it was (BEFORE, from install_state) and added a line about
# the running program to the log, which had LINES lines before.
refused_while_running() { # CASE STATUS BEFORE LINES
  local after line
  wait_for_setup_processes || {
    fail "$1" "the installer or uninstaller still ran after 60 s"
    return
  }
  after=$(install_state "$install_path" "$uninstall_key" "$shortcut")
  line=$(log_lines | tail -n +$(($4 + 1)) | grep -i "running" | head -n1)
  if (($2 == 0)); then
    fail "$1" "exit code 0 while the program ran; the files then: $(diff <(echo "$3") <(echo "$after") | grep -c '^[<>]') lines of the listing changed"
  elif [[ $after != "$3" ]]; then
    fail "$1" "exit code $2, but it changed: $(diff <(echo "$3") <(echo "$after") | grep '^[<>]' | head -4 | tr '\n' ' ')"
  elif [[ -z $line ]]; then
    fail "$1" "exit code $2 and nothing changed, but the log says nothing of the running program"
  else
    pass "$1: exit code $2, every file, the entry and the Start menu entry as they were; the log: ${line#*: }"
  fi
}

# What a fresh install of this version writes: each file with its checksum.
install_files() {
  (cd "$install_path" 2>/dev/null && find . -type f -exec md5sum {} \; | sort -k2)
}

# --- install -----------------------------------------------------------------
case_silent_install() {
  remove_installs
  if ! wine "$setup" /S; then
    fail "$case" "the installer failed"
    return
  fi
  wineserver -w
  find_install_problems "$install_path" "$shortcut" "$uninstall_key"
  report_problems "$case" "$(du -sh "$install_path" | cut -f1) in $install_dir, a Start menu entry, '$name' $version by $publisher in Apps & features"
}

# What Windows reads before the program starts: the Windows 10 and 11 id, the
# per-monitor DPI awareness (version 2) that Qt sets at its start, and that it
# runs with the rights of whoever starts it.
case_installed_program_carries_its_manifest() {
  local missing=() declared
  for declared in '{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}' 'PerMonitorV2' 'level="asInvoker"'; do
    grep -qaF "$declared" "$install_path/skarvel-calculator.exe" 2>/dev/null || missing+=("$declared")
  done
  if ((${#missing[@]})); then
    fail "$case" "the program declares none of: ${missing[*]}"
  else
    pass "$case: Windows 10 and 11, PerMonitorV2, asInvoker"
  fi
}

# --- calculate and the About box ---------------------------------------------
case_installed_program_calculates() {
  if ! start_program; then
    fail "$case" "no window titled '$title' within 60 s: $(tail -5 "$scratch/program.log")"
    return
  fi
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
    fail "$case" "the window shows: $(tr '\n' ' ' <<<"$shown")"
  fi
}

case_about_box_shows_the_version() {
  if ! start_program; then
    fail "$case" "no window titled '$title' within 60 s: $(tail -5 "$scratch/program.log")"
    return
  fi
  open_help_menu
  xdotool key a
  if ! about=$(wait_for_new_window "$title" 20 "$window"); then
    fail "$case" "no About box within 20 s"
    return
  fi
  sleep 0.5
  shown=$(read_window "$about" about)
  if grep -qF "Version number: $version" <<<"$shown"; then
    pass "$case: Version number: $version"
  else
    fail "$case" "the About box shows: $(tr '\n' ' ' <<<"$shown")"
  fi
}

# --- printing ----------------------------------------------------------------
case_print_reaches_the_spooler() {
  have_scheduler || return
  if ! start_program; then
    fail "$case" "no window titled '$title' within 60 s: $(tail -5 "$scratch/program.log")"
    return
  fi
  local before arrived limit after box
  before=$(jobs_done)
  if ! press_print picture; then
    fail "$case" "no help window within 20 s"
    return
  fi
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
    fail "$case" "no job reached the scheduler within $message_limit_ms ms"
  elif ((after - before != 1)); then
    fail "$case" "$((after - before)) jobs reached the scheduler"
  elif [[ -n $box ]]; then
    fail "$case" "a job printed and the message box showed too"
  else
    pass "$case: one job in the scheduler $arrived ms after the press, no message"
  fi
}

# No printer at all: Wine's spooler finds no scheduler, so Windows has no
# default printer.
case_no_printer_shows_the_message() {
  have_scheduler || return
  if ! start_program CUPS_SERVER="$scratch/no-scheduler.sock"; then
    fail "$case" "the program did not start"
  elif ! press_print; then
    fail "$case" "no help window within 20 s"
  elif expect_message_box; then
    pass "$case: the message box $box_ms ms after the press"
  else
    fail "$case" "no message box within $message_limit_ms ms of the press (${box_ms:-none})"
  fi
}

# A print server that hangs: it answers while the program starts, then
# takes every connection and never answers. Whatever spooler call the
# print waits in, the message comes by the deadline.
case_printer_that_never_answers_shows_the_message() {
  have_scheduler || return
  # (In this shell, so that listener_pid is set here.)
  start_print_server "$scratch" >"$scratch/print-server"
  if [[ ! -s $scratch/print-server ]]; then
    fail "$case" "the print server stand-in did not start"
  elif ! start_program CUPS_SERVER="$(<"$scratch/print-server")"; then
    fail "$case" "no window within 60 s: $(tail -5 "$scratch/program.log")"
  elif ! break_print_server; then
    fail "$case" "the print server stand-in could not be made to hang"
  elif ! press_print; then
    fail "$case" "no help window within 20 s"
  elif expect_message_box; then
    pass "$case: the message box $box_ms ms after the press"
  else
    fail "$case" "no message box within $message_limit_ms ms of the press (${box_ms:-none})"
  fi
}

# --- uninstall ---------------------------------------------------------------
case_silent_uninstall_leaves_nothing() {
  stop_program
  if [[ ! -f $install_path/uninstall.exe ]]; then
    fail "$case" "nothing to uninstall"
    return
  fi
  wine "$install_dir\\uninstall.exe" /S
  # The uninstaller runs on from a copy of itself in the temporary folder.
  wineserver -w
  find_leftovers "$install_path" "$shortcut"
  report_problems "$case" "no file, no Start menu entry, no registry entry"
}

# --- an update and an uninstall while the program runs -------------------------
# The earlier version runs; neither the update nor the uninstall may touch a
# file of it, and each says why in the log.
case_earlier_version_installs() {
  remove_installs
  if install_version "$earlier_version" "$earlier_setup"; then
    pass "$case: Apps & features shows version $earlier_version"
  else
    fail "$case" "Apps & features shows version '$(reg_value "$uninstall_key" DisplayVersion)'"
  fi
}

# Starts the earlier version; sets before and lines to the install and the
# log as they were.
run_earlier_version() {
  if ! install_version "$earlier_version" "$earlier_setup"; then
    fail "$case" "the earlier version $earlier_version did not install"
    return 1
  fi
  if ! start_program; then
    fail "$case" "the program did not start: $(tail -5 "$scratch/program.log")"
    return 1
  fi
  before=$(install_state "$install_path" "$uninstall_key" "$shortcut")
  lines=$(log_lines | wc -l)
}

case_update_while_the_program_runs_changes_nothing() {
  run_earlier_version || return
  wine "$setup" /S
  refused_while_running "$case" $? "$before" "$lines"
}

# As a deployment tool runs it: the command Apps & features has for it.
case_uninstall_while_the_program_runs_changes_nothing() {
  run_earlier_version || return
  run_command "$(reg_value "$uninstall_key" QuietUninstallString)"
  refused_while_running "$case" $? "$before" "$lines"
}

# --- an update over the earlier version ----------------------------------------
case_update_replaces_the_earlier_version() {
  local status shown updated_files fresh_files
  if ! install_version "$earlier_version" "$earlier_setup"; then
    fail "$case" "the earlier version $earlier_version did not install"
    return
  fi
  wine "$setup" /S
  status=$?
  wineserver -w
  problems=()
  ((status == 0)) || problems+=("exit code $status")
  shown=$(reg_value "$uninstall_key" DisplayVersion)
  [[ $shown == "$version" ]] || problems+=("Apps & features shows version '$shown'")
  [[ -n $(reg_value "$user_uninstall_key" DisplayName) ]] && problems+=("a second entry, the user's own")
  updated_files=$(install_files)
  # What a fresh install of this version writes, to compare with.
  remove_installs
  wine "$setup" /S
  wineserver -w
  fresh_files=$(install_files)
  [[ $updated_files == "$fresh_files" ]] ||
    problems+=("its files are not those of a fresh install: $(diff <(echo "$fresh_files") <(echo "$updated_files") | grep '^[<>]' | head -4 | tr '\n' ' ')")
  report_problems "$case" "exit code 0, one entry with version $version, the files of a fresh install and no other"
}

# The installer as a technician sees it, over the running program: it asks
# for the program to be closed, asks again on Retry while it still runs, and
# installs once it is closed. The installer's pages are Windows' own
# controls, read as Windows gives their text. (With SKARVEL_SCREENSHOT_DIR,
# their pictures are kept there.)
setup_title="$name $version Setup"
# The text of every window of the installer, as Windows gives it.
setup_texts() {
  wine "$probe" texts "$setup_title" 2>/dev/null | tr -d '\r'
}
# Sets page to the wizard's window once it shows TEXT, within 20 s.
# (NSIS titles some pages with a space after the name.)
wait_for_page() { # TEXT PICTURE
  local deadline=$(($(date +%s) + 20))
  while (($(date +%s) <= deadline)); do
    if setup_texts | grep -qiF "$1"; then
      page=$(xdotool search --onlyvisible --name "^$setup_title" 2>/dev/null | head -n1)
      [[ -n $page ]] && picture "$page" "$2"
      return 0
    fi
    sleep 0.5
  done
  return 1
}
# Presses the focused window's default button.
press_return() { # WINDOW
  xdotool windowfocus --sync "$1" key Return
}
case_interactive_install_waits_for_the_program_to_close() {
  local lines setup_pid box asked again status line
  if ! start_program; then
    fail "$case" "the program did not start"
    return
  fi
  lines=$(log_lines | wc -l)
  wine "$setup" >"$scratch/setup.log" 2>&1 &
  setup_pid=$!
  if ! wait_for_page "Choose Users" installer-users; then
    fail "$case" "no page asking for whom to install within 20 s"
  elif ! press_return "$page" || ! wait_for_page "Install Location" installer-folder; then
    fail "$case" "no page for the folder after the first"
  elif ! press_return "$page" ||
    ! box=$(wait_for_new_window "$setup_title" 20 "$page"); then
    fail "$case" "no question about the running program after Install"
  else
    sleep 0.5
    picture "$box" installer-running
    asked=$(setup_texts | grep -i "running" | head -n1)
    press_return "$box"
    if ! again=$(wait_for_new_window "$setup_title" 20 "$page" "$box"); then
      fail "$case" "Retry while the program still ran did not ask again (it asked: $asked)"
    else
      end_program
      press_return "$again"
      if ! wait_for_page "Complete" installer-done; then
        fail "$case" "the install did not complete once the program was closed"
      else
        press_return "$page"
        wait "$setup_pid"
        status=$?
        # (NSIS gives each file the time it was built at, not installed.)
        line=$(log_lines | tail -n +$((lines + 1)) | grep "installed $version" | head -n1)
        if ((status != 0)); then
          fail "$case" "exit code $status"
        elif [[ -z $line ]]; then
          fail "$case" "the log says nothing of an install"
        elif [[ -z $asked ]]; then
          fail "$case" "the question did not name the running program: $(setup_texts | tr '\n' ' ')"
        else
          pass "$case: it asked '$asked', asked again on Retry, and installed once the program was closed"
        fi
      fi
    fi
  fi
  # An installer left waiting on a page would hold every later wait.
  wine taskkill /f /im "$(basename "$setup")" >/dev/null 2>&1
  kill "$setup_pid" 2>/dev/null
}

case_quiet_uninstall_command_leaves_nothing() {
  if ! install_version "$version" "$setup"; then
    fail "$case" "version $version did not install"
    return
  fi
  check_quiet_uninstall "$case" "$uninstall_key" "$install_path" "$shortcut"
}

# --- a technician without administrator rights -------------------------------
user_install_path="$(user_folder LOCALAPPDATA)/Programs/$name"
user_shortcut="$(user_folder APPDATA)/Microsoft/Windows/Start Menu/Programs/$name.lnk"

case_all_users_without_rights_is_refused() {
  local lines status line
  remove_installs
  lines=$(log_lines | wc -l)
  run_command --standard-user "\"$(winepath -w "$setup")\" /S /AllUsers"
  status=$?
  wait_for_setup_processes
  line=$(log_lines | tail -n +$((lines + 1)) | grep -i "administrator" | head -n1)
  problems=()
  ((status != 0)) || problems+=("exit code 0")
  [[ -e $install_path || -e $shortcut ]] && problems+=("it wrote to Program Files or the Start menu of all users")
  [[ -n $(reg_value "$uninstall_key" DisplayName) ]] && problems+=("it wrote its entry for all users")
  [[ -e $user_install_path ]] && problems+=("it installed for the user instead")
  [[ -n $line ]] || problems+=("the log says nothing of the rights")
  report_problems "$case" "exit code $status, nothing written; the log: ${line#*: }"
}

case_standard_user_installs_for_themselves() {
  local status
  remove_installs
  run_command --standard-user "\"$(winepath -w "$setup")\" /S"
  status=$?
  wineserver -w
  find_install_problems "$user_install_path" "$user_shortcut" "$user_uninstall_key"
  ((status == 0)) || problems+=("exit code $status")
  [[ -e $install_path || -e $shortcut ]] && problems+=("it wrote to Program Files or the Start menu of all users")
  [[ -n $(reg_value "$uninstall_key" DisplayName) ]] && problems+=("it wrote an entry for all users (HKLM)")
  report_problems "$case" "exit code 0, $(du -sh "$user_install_path" 2>/dev/null | cut -f1) in $user_install_path, the user's Start menu and Apps & features, nothing for all users"
}

case_standard_user_runs_the_program() {
  program_dir=$(winepath -w "$user_install_path")
  if start_program; then
    pass "$case: its window shows, from $program_dir"
  else
    fail "$case" "no window titled '$title' within 60 s: $(tail -5 "$scratch/program.log")"
  fi
}

case_standard_user_uninstalls() {
  stop_program
  check_quiet_uninstall "$case" "$user_uninstall_key" "$user_install_path" "$user_shortcut" \
    --standard-user
}

run_case "$wanted_case"
