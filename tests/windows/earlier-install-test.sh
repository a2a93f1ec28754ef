#!/usr/bin/env bash
# What an update may not take away, under Wine, over the earlier version
# installed for all users: one row of the table a run.
#   earlier-install-test.sh SETUP.EXE NAME APP_ID EARLIER_SETUP.EXE
#                           EARLIER_VERSION RUN_COMMAND.EXE ROW
# ROW is one of the rows below, or `install` (installs EARLIER_SETUP.EXE, the
# fixture the rows share) or `remove` (uninstalls it again, if it is there).
# The uninstall command as a deployment script writes it ends with its
# uninstaller's exit code: not 0 while the program runs, and 0 once it has
# removed everything (the last row). An update into a folder that cannot take the program passes when the
# installer ended with a non-zero exit code, the earlier install is as it was
# (each file's size, time and checksum, its Apps & features entry, its Start
# menu entry) and still runs, the chosen folder is as it was, and the log says
# why.
# Rows that need a drive of their own mount a tmpfs, which takes root; without
# it they end with 77 (skipped).
# Needs the Wine prefix and X server of scripts/windows-test.sh.
set -uo pipefail

setup=$1 name=$2 app_id=$3 earlier_setup=$4 earlier_version=$5 run_command_exe=$6 row=$7
here=$(cd "$(dirname "$0")" && pwd)
install_dir="C:\\Program Files\\$name"
install_path="$WINEPREFIX/drive_c/Program Files/$name"
shortcut="$WINEPREFIX/drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs/$name.lnk"
uninstall_key="HKLM\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\$app_id"
# shellcheck source=tests/windows/wine-cases.sh
source "$here/wine-cases.sh"
# shellcheck source=tests/windows/installer-cases.sh
source "$here/installer-cases.sh"

scratch=$(mktemp -d "${TMPDIR:-/tmp}/skarvel-earlier-install.XXXXXX")
program_pid=
program_dir=$install_dir
drive_link=
mounted=
made=
cleanup() {
  end_program
  wineserver -w
  [[ -n $drive_link ]] && rm -f "$drive_link"
  [[ -n $mounted ]] && umount "$mounted"
  [[ -n $made ]] && rm -rf "$made"
  rm -rf "$scratch"
}
trap cleanup EXIT

remove_install() {
  local quiet
  quiet=$(reg_value "$uninstall_key" QuietUninstallString)
  [[ -n $quiet ]] && run_command "$quiet"
  wineserver -w
}

# Installs the earlier version for all users; fails when it did not.
install_earlier() {
  local status shown
  wine "$earlier_setup" /S /AllUsers
  status=$?
  wineserver -w
  shown=$(reg_value "$uninstall_key" DisplayVersion)
  if ((status != 0)) || [[ $shown != "$earlier_version" ]]; then
    echo "the earlier version did not install: exit code $status, Apps & features shows '$shown'"
    return 1
  fi
}

case $row in
install)
  if problem=$(install_earlier); then
    pass "$row: $earlier_version in $install_dir"
  else
    fail "$row" "$problem"
  fi
  finish
  exit
  ;;
remove)
  remove_install
  exit 0
  ;;
esac

# A row before this one that failed may have taken the earlier install away:
# each row starts from it.
before=$(install_state "$install_path" "$uninstall_key" "$shortcut")
if [[ $before != *"version $earlier_version"* || $before != *"Start menu entry"* ]]; then
  echo "$row: the earlier install is not as the test earlier_install left it; installing it again"
  remove_install
  if ! problem=$(install_earlier); then
    fail "$row" "$problem"
    finish
    exit
  fi
  before=$(install_state "$install_path" "$uninstall_key" "$shortcut")
fi
lines=$(log_lines | wc -l)

# The uninstall command as a deployment script writes it: no _?=, which only
# NSIS's own uninstaller needs, and which the README's first version named.
uninstall_command="\"$install_dir\\uninstall.exe\" /S"
case $row in
uninstall_command_while_the_program_runs)
  # shellcheck disable=SC2119 # (no variables to start it with)
  if ! start_program; then
    fail "$row" "the earlier version did not start: $(tail -3 "$scratch/program.log")"
  else
    run_command "$uninstall_command"
    status=$?
    after=$(install_state "$install_path" "$uninstall_key" "$shortcut")
    line=$(log_lines | tail -n +$((lines + 1)) | grep -i "running" | head -n1)
    if ((status == 0)); then
      fail "$row" "$uninstall_command ended with 0 while the program ran"
    elif [[ $after != "$before" ]]; then
      fail "$row" "exit code $status, but it changed: $(diff <(echo "$before") <(echo "$after") | grep '^[<>]' | head -4 | tr '\n' ' ')"
    elif [[ -z $line ]]; then
      fail "$row" "exit code $status and nothing changed, but the log says nothing of the running program"
    else
      pass "$row: $uninstall_command: exit code $status, the install as it was; the log: ${line#*: }"
    fi
  fi
  finish
  exit
  ;;
uninstall_command_removes_everything)
  run_command "$uninstall_command"
  status=$?
  # What the uninstaller leaves to remove once the command has ended.
  wineserver -w
  find_leftovers "$install_path" "$shortcut"
  ((status == 0)) || problems+=("exit code $status")
  if ((${#problems[@]})); then
    fail "$row" "$(IFS=';'; echo "${problems[*]}")"
  else
    pass "$row: $uninstall_command: exit code 0, no file, no Start menu entry, no registry entry"
  fi
  finish
  exit
  ;;
esac

# A drive of its own: a tmpfs with these mount options, as Windows' drive
# LETTER; sets drive to its folder here.
mount_drive() { # LETTER OPTIONS
  drive=$scratch/drive
  mkdir -p "$drive"
  if ! mount -t tmpfs -o "$2" skarvel-test "$drive" 2>"$scratch/mount.log"; then
    echo "SKIP   : $row: a drive of its own needs a tmpfs, which could not be mounted: $(cat "$scratch/mount.log")"
    exit 77
  fi
  mounted=$drive
  drive_link=$WINEPREFIX/dosdevices/${1,,}:
  ln -sfn "$drive" "$drive_link"
}

# The folder FOLDER (as Windows names it) that the row installs into, the
# folder here whose state it must keep, and the words its log line carries.
case $row in
update_into_read_only_folder)
  mount_drive R size=64m,ro
  folder='R:\Tools\Skarvel'
  watched=$drive
  reason='can be written'
  ;;
update_into_folder_without_room)
  # A small drive.
  mount_drive S size=2m
  folder='S:\Skarvel'
  watched=$drive
  reason='no room'
  ;;
update_running_out_of_room_partway)
  # Room for every byte, but not for every file: the checks before the
  # install pass, and writing fails halfway.
  mount_drive T size=64m,nr_inodes=6
  folder='T:\Skarvel'
  watched=$drive
  reason='not every file could be written'
  ;;
update_into_folder_of_another_program)
  # Another tool's files by the names of the program's own.
  watched=$WINEPREFIX/drive_c/Tools
  made=$watched
  mkdir -p "$watched/platforms"
  head -c 4096 /dev/urandom >"$watched/Qt6Core.dll"
  head -c 2048 /dev/urandom >"$watched/platforms/qwindows.dll"
  folder='C:\Tools'
  reason='did not install'
  ;;
update_into_too_deep_folder)
  # 240 characters, the program's helper 260 deep.
  top='C:\Deep'
  folder=$top
  while ((${#folder} < 240)); do folder+='\Folder'; done
  folder=${folder:0:240}
  watched=$WINEPREFIX/drive_c/Deep
  made=$watched
  reason='characters'
  ;;
*)
  echo "earlier-install-test: no row $row" >&2
  exit 2
  ;;
esac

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
report_problems() {
  if ((${#problems[@]})); then
    fail "$row" "$(IFS=';'; echo "${problems[*]}")"
  else
    pass "$row: exit code $status, the earlier install as it was and running, $folder as it was; the log: ${line#*: }"
  fi
}
report_problems
finish
