#!/usr/bin/env bash
# What an update may not take away, under Wine, over the earlier version
# installed for all users, one case a run:
#   earlier-install-test.sh CASE SETUP.EXE NAME VERSION PUBLISHER APP_ID
#                           EARLIER_SETUP.EXE EARLIER_VERSION RUN_COMMAND.EXE
#                           WINDOW_PROBE.EXE
# (tests/windows/installer-cases.sh says what each one is). Each case is a
# CTest test of its own; they share the earlier install as a CTest fixture,
# and each starts from it again when a case before took it away.
# The uninstall command as a deployment script writes it ends with its
# uninstaller's exit code: not 0 while the program runs, and 0 once it has
# removed everything. An update into a folder that cannot take the program
# passes when the installer ended with a non-zero exit code, the earlier
# install is as it was (each file's size, time and checksum, its Apps &
# features entry, its Start menu entry) and still runs, the chosen folder is
# as it was, and the log says why.
# Cases that need a drive of their own mount a tmpfs, which takes root;
# without it they are skipped.
# Needs the Wine prefix and X server of scripts/windows-test.sh.
# shellcheck disable=SC2317 # (the cases are called by their name, by run_case)
set -uo pipefail

here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=tests/windows/wine-cases.sh
source "$here/wine-cases.sh"
# shellcheck source=tests/windows/installer-cases.sh
source "$here/installer-cases.sh" "$@"

scratch=$(mktemp -d "${TMPDIR:-/tmp}/skarvel-earlier-install.XXXXXX")
program_pid=
program_dir=$install_dir
drive_link=
mounted=
made=
# Whatever the case started ends with it, so that the next case finds no
# window, process, drive or folder of it.
cleanup() {
  end_program
  wineserver -k 2>/dev/null
  wineserver -w
  [[ -n $drive_link ]] && rm -f "$drive_link"
  [[ -n $mounted ]] && umount "$mounted"
  [[ -n $made ]] && rm -rf "$made"
  rm -rf "$scratch"
}
trap cleanup EXIT

# Each case starts from the earlier install; sets before and lines to the
# install and the log as they were.
start_from_earlier_install() {
  if ! install_version "$earlier_version" "$earlier_setup"; then
    fail "$case" "the earlier version did not install: Apps & features shows '$(reg_value "$uninstall_key" DisplayVersion)'"
    return 1
  fi
  before=$(install_state "$install_path" "$uninstall_key" "$shortcut")
  lines=$(log_lines | wc -l)
}

# The uninstall command as a deployment script writes it: no _?=, which only
# NSIS's own uninstaller needs, and which the README's first version named.
uninstall_command="\"$install_dir\\uninstall.exe\" /S"

case_uninstall_command_while_the_program_runs() {
  local status after line
  start_from_earlier_install || return
  # shellcheck disable=SC2119 # (no variables to start it with)
  if ! start_program; then
    fail "$case" "the earlier version did not start: $(tail -3 "$scratch/program.log")"
    return
  fi
  run_command "$uninstall_command"
  status=$?
  after=$(install_state "$install_path" "$uninstall_key" "$shortcut")
  line=$(log_lines | tail -n +$((lines + 1)) | grep -i "running" | head -n1)
  if ((status == 0)); then
    fail "$case" "$uninstall_command ended with 0 while the program ran"
  elif [[ $after != "$before" ]]; then
    fail "$case" "exit code $status, but it changed: $(diff <(echo "$before") <(echo "$after") | grep '^[<>]' | head -4 | tr '\n' ' ')"
  elif [[ -z $line ]]; then
    fail "$case" "exit code $status and nothing changed, but the log says nothing of the running program"
  else
    pass "$case: $uninstall_command: exit code $status, the install as it was; the log: ${line#*: }"
  fi
}

case_uninstall_command_removes_everything() {
  local status
  start_from_earlier_install || return
  run_command "$uninstall_command"
  status=$?
  # What the uninstaller leaves to remove once the command has ended.
  wineserver -w
  find_leftovers "$install_path" "$shortcut"
  ((status == 0)) || problems+=("exit code $status")
  if ((${#problems[@]})); then
    fail "$case" "$(IFS=';'; echo "${problems[*]}")"
  else
    pass "$case: $uninstall_command: exit code 0, no file, no Start menu entry, no registry entry"
  fi
}

# A drive of its own: a tmpfs with these mount options, as Windows' drive
# LETTER; sets drive to its folder here. Skips the case without one.
mount_drive() { # LETTER OPTIONS
  drive=$scratch/drive
  mkdir -p "$drive"
  if ! mount -t tmpfs -o "$2" skarvel-test "$drive" 2>"$scratch/mount.log"; then
    skip "$case" "a drive of its own needs a tmpfs, which could not be mounted: $(cat "$scratch/mount.log")"
    return 1
  fi
  mounted=$drive
  drive_link=$WINEPREFIX/dosdevices/${1,,}:
  ln -sfn "$drive" "$drive_link"
}

# Every file and folder under FOLDER, with each file's size, time and checksum.
# (A folder's own time changes with what was made and removed in it.)
folder_state() { # FOLDER
  [[ -e $1 ]] || {
    echo "absent"
    return
  }
  (cd "$1" && {
    find . -type d -printf 'folder %p\n'
    find . -type f -printf '%p %s %T@ ' -exec md5sum {} \;
  } | sort)
}

# An update of the earlier install into FOLDER (as Windows names it), which
# cannot take the program: WATCHED is the folder here whose state it must
# keep, REASON the words its log line carries.
update_into() { # FOLDER WATCHED REASON
  local folder=$1 watched=$2 reason=$3 watched_before watched_after status after line
  watched_before=$(folder_state "$watched")
  wine "$setup" /S /AllUsers "/D=$folder"
  status=$?
  wineserver -w

  problems=()
  ((status != 0)) || problems+=("exit code 0")
  after=$(install_state "$install_path" "$uninstall_key" "$shortcut")
  [[ $after == "$before" ]] ||
    problems+=("the earlier install changed: $(diff <(echo "$before") <(echo "$after") | grep '^[<>]' | head -4 | tr '\n' ' ')")
  watched_after=$(folder_state "$watched")
  [[ $watched_after == "$watched_before" ]] ||
    problems+=("$folder changed: $(diff <(echo "$watched_before") <(echo "$watched_after") | grep '^[<>]' | head -4 | tr '\n' ' ')")
  line=$(log_lines | tail -n +$((lines + 1)) | grep -iF "$reason" | head -n1)
  [[ -n $line ]] || problems+=("the log does not say '$reason': $(log_lines | tail -n +$((lines + 1)) | tr '\n' ' ')")
  # shellcheck disable=SC2119
  if start_program; then
    end_program
  else
    problems+=("the earlier install no longer starts: $(tail -3 "$scratch/program.log")")
  fi
  if ((${#problems[@]})); then
    fail "$case" "$(IFS=';'; echo "${problems[*]}")"
  else
    pass "$case: exit code $status, the earlier install as it was and running, $folder as it was; the log: ${line#*: }"
  fi
}

case_update_into_read_only_folder() {
  start_from_earlier_install && mount_drive R size=64m,ro || return
  update_into 'R:\Tools\Skarvel' "$drive" 'can be written'
}

# A small drive.
case_update_into_folder_without_room() {
  start_from_earlier_install && mount_drive S size=2m || return
  update_into 'S:\Skarvel' "$drive" 'no room'
}

# Room for every byte, but not for every file: the checks before the install
# pass, and writing fails halfway.
case_update_running_out_of_room_partway() {
  start_from_earlier_install && mount_drive T size=64m,nr_inodes=6 || return
  update_into 'T:\Skarvel' "$drive" 'not every file could be written'
}

# Another tool's files by the names of the program's own.
case_update_into_folder_of_another_program() {
  start_from_earlier_install || return
  made=$WINEPREFIX/drive_c/Tools
  mkdir -p "$made/platforms"
  head -c 4096 /dev/urandom >"$made/Qt6Core.dll"
  head -c 2048 /dev/urandom >"$made/platforms/qwindows.dll"
  update_into 'C:\Tools' "$made" 'did not install'
}

# 240 characters, the program's helper 260 deep.
case_update_into_too_deep_folder() {
  local folder='C:\Deep'
  start_from_earlier_install || return
  while ((${#folder} < 240)); do folder+='\Folder'; done
  made=$WINEPREFIX/drive_c/Deep
  update_into "${folder:0:240}" "$made" 'characters'
}

run_case "$wanted_case"
