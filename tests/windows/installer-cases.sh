# shellcheck shell=bash
# What the tests of the installer and the installed program under Wine share,
# sourced by them after wine-cases.sh, with the script's own arguments:
#   SCRIPT CASE SETUP.EXE NAME VERSION PUBLISHER APP_ID EARLIER_SETUP.EXE
#          EARLIER_VERSION RUN_COMMAND.EXE WINDOW_PROBE.EXE
# EARLIER_SETUP.EXE installs the same program as an earlier version, with one
# file more; RUN_COMMAND.EXE runs a command line as Windows takes it, as a
# standard user if asked (run_command.cpp); WINDOW_PROBE.EXE reads the
# installer's windows (window_probe.cpp). Here: where an install goes, the
# registry, the user's folders, the setup log, what an install is made of,
# making the install a case starts from, starting the installed program,
# running a command line as Windows takes it, and what an uninstall leaves.
# The sourcing script sets `scratch` (its own folder) and `program_dir` (the
# installed program's folder, as Windows names it).
# shellcheck disable=SC2034,SC2154 # (set here and read there, and the other way)

wanted_case=$1 setup=$2 name=$3 version=$4 publisher=$5 app_id=$6
earlier_setup=$7 earlier_version=$8 run_command_exe=$9 probe=${10}
install_dir="C:\\Program Files\\$name"
install_path="$WINEPREFIX/drive_c/Program Files/$name"
shortcut="$WINEPREFIX/drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs/$name.lnk"
uninstall_key="HKLM\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\$app_id"
user_uninstall_key="HKCU\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\$app_id"

# The installed program in program_dir, as the Start menu starts it: its own
# DLLs only.
start_program() {
  env -u WINEPATH -u QT_PLUGIN_PATH -u QT_QPA_PLATFORM "$@" \
    wine "$program_dir\\skarvel-calculator.exe" >"$scratch/program.log" 2>&1 &
  program_pid=$!
  window=$(wait_for_new_window "$title" 60)
  [[ -n $window ]]
}

reg_value() { # KEY VALUE
  wine reg query "$1" /v "$2" 2>/dev/null | tr -d '\r' | sed -n "s/^ *$2 *REG_[A-Z]* *//p"
}

# A folder of the Windows user's, as a path here.
user_folder() { # VARIABLE
  readlink -f "$(winepath -u "$(wine cmd /c echo "%$1%" | tr -d '\r')")"
}

# The installer's and uninstaller's log, which they leave in the user's
# temporary folder on purpose: one line for each run.
setup_log=$(user_folder TEMP)/skarvel-calculator-setup.log
log_lines() {
  [[ -f $setup_log ]] || return 0
  iconv -f UTF-16 -t UTF-8 "$setup_log" | tr -d '\r'
}

# Runs a command line as Windows takes it (a registered uninstall command, an
# installer given its own switches), with the options of RUN_COMMAND.EXE first.
run_command() {
  wine "$run_command_exe" "$@"
}

# What an install is made of: each file with its size, time and checksum, the
# version Apps & features shows, and whether the Start menu entry is there.
install_state() { # FOLDER KEY SHORTCUT
  (cd "$1" 2>/dev/null && find . -type f -printf '%p %s %T@ ' -exec md5sum {} \; | sort)
  echo "version $(reg_value "$2" DisplayVersion)"
  [[ -e $3 ]] && echo "Start menu entry"
}

# Sets problems to what is left of an install in FOLDER with the Start menu
# entry SHORTCUT: the folder, the entry, files named after the program (but
# the setup log), registry entries naming it.
find_leftovers() { # FOLDER SHORTCUT
  problems=()
  [[ -e $1 ]] && problems+=("left in $1: $(cd "$1" && find . | tr '\n' ' ')")
  [[ -e $2 ]] && problems+=("the Start menu entry is still there")
  # (The test's own printers are called Skarvel... too.)
  left=$(find "$WINEPREFIX/drive_c" \( -iname '*skarvel-calculator*' -o -iname "*$name*" \) \
    ! -path "$setup_log" 2>/dev/null)
  [[ -n $left ]] && problems+=("files named after the program: $left")
  wine regedit /E "Z:$scratch/registry.reg" >/dev/null 2>&1
  wineserver -w
  # regedit writes UTF-16.
  entries=$(iconv -f UTF-16LE -t UTF-8 "$scratch/registry.reg" 2>/dev/null |
    grep -iE "skarvel[- ]calculator|${app_id//./[.]}" | head -5)
  [[ -s $scratch/registry.reg ]] || problems+=("the registry could not be read")
  [[ -n $entries ]] && problems+=("registry entries: $entries")
}

# Takes away whatever install there is, for all users and the user's own, with
# the quiet command each registered; the program is ended first.
remove_installs() {
  local quiet
  stop_program
  quiet=$(reg_value "$uninstall_key" QuietUninstallString)
  [[ -n $quiet ]] && run_command "$quiet"
  quiet=$(reg_value "$user_uninstall_key" QuietUninstallString)
  [[ -n $quiet ]] && run_command --standard-user "$quiet"
  wineserver -w
}

# Installs the program from SETUP for all users, unless VERSION of it is
# what is installed; fails when VERSION is not installed after.
install_version() { # VERSION SETUP
  if [[ $(reg_value "$uninstall_key" DisplayVersion) != "$1" || ! -f $install_path/uninstall.exe ]]; then
    remove_installs
    wine "$2" /S
    wineserver -w
  fi
  [[ $(reg_value "$uninstall_key" DisplayVersion) == "$1" ]]
}
