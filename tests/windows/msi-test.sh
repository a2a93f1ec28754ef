#!/usr/bin/env bash
# The Windows Installer package under Wine's msiexec, as an IT department
# deploys it: one row a run.
#   msi-test.sh PACKAGE.MSI EARLIER.MSI NAME VERSION PUBLISHER APP_ID
#               RUN_COMMAND.EXE ROW
# EARLIER.MSI is the same program as an earlier version with one file more.
# Where Wine's msiexec does not do what Windows Installer does, the row says
# so and ends with 77 (skipped).
# Needs the Wine prefix and X server of scripts/windows-test.sh.
set -uo pipefail

package=$1 earlier_package=$2 name=$3 version=$4 publisher=$5 app_id=$6 run_command_exe=$7 row=$8
here=$(cd "$(dirname "$0")" && pwd)
install_dir="C:\\Program Files\\$name"
install_path="$WINEPREFIX/drive_c/Program Files/$name"
# shellcheck source=tests/windows/wine-cases.sh
source "$here/wine-cases.sh"
# shellcheck source=tests/windows/installer-cases.sh
source "$here/installer-cases.sh"

scratch=$(mktemp -d "${TMPDIR:-/tmp}/skarvel-msi.XXXXXX")
program_pid=
program_dir=$install_dir
drive_link=
mounted=
cleanup() {
  end_program
  wineserver -w
  [[ -n $drive_link ]] && rm -f "$drive_link"
  [[ -n $mounted ]] && umount "$mounted"
  rm -rf "$scratch"
}
trap cleanup EXIT

# A package's ProductCode, from its Property table.
product_code() { # PACKAGE.MSI
  msiinfo export "$1" Property | tr -d '\r' | awk '$1 == "ProductCode" { print $2 }'
}
code=$(product_code "$package")
earlier_code=$(product_code "$earlier_package")
entry="HKLM\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\$code"
earlier_entry="HKLM\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\$earlier_code"
msi() { # ARGUMENTS... (msiexec's, as Windows takes a command line)
  run_command "msiexec $*"
}
package_path=$(winepath -w "$package")
earlier_path=$(winepath -w "$earlier_package")

# Whatever a row left installed goes before the next.
remove_all() {
  msi /x "$code" /qn
  msi /x "$earlier_code" /qn
  wineserver -w
}

problems=()
report() { # PASS_MESSAGE
  if ((${#problems[@]})); then
    fail "$row" "$(IFS=';'; echo "${problems[*]}")"
  else
    pass "$row: $1"
  fi
  finish
}

# Sets problems to what an install for all users of VERSION under ENTRY lacks.
find_machine_install_problems() { # ENTRY VERSION
  [[ -f $install_path/skarvel-calculator.exe ]] || problems+=("no program in $install_dir")
  for pair in "DisplayName=$name" "DisplayVersion=$2" "Publisher=$publisher"; do
    shown=$(reg_value "$1" "${pair%%=*}")
    [[ $shown == "${pair#*=}" ]] || problems+=("Apps & features ${pair%%=*} is '$shown', not '${pair#*=}'")
  done
}

remove_all
case $row in
msi_install_for_all_users_and_remove)
  msi /i "\"$package_path\"" /qn
  status=$?
  wineserver -w
  ((status == 0)) || problems+=("install: exit code $status")
  find_machine_install_problems "$entry" "$version.0"
  link=$(find "$WINEPREFIX/drive_c" -name "$name.lnk" | head -n1)
  [[ -n $link ]] || problems+=("no Start menu entry")
  start_program || problems+=("the installed program shows no window")
  end_program
  msi /x "$code" /qn
  status=$?
  wineserver -w
  ((status == 0)) || problems+=("removal: exit code $status")
  saved=("${problems[@]}")
  find_leftovers "$install_path" "${link:-/nonexistent}"
  problems=("${saved[@]}" "${problems[@]}")
  report "installed with exit code 0 (files, Apps & features entry, Start menu entry at $link, the program runs) and removed by msiexec /x $code /qn with 0, leaving nothing"
  ;;
msi_upgrade_from_an_earlier_version)
  msi /i "\"$earlier_path\"" /qn
  wineserver -w
  msi /i "\"$package_path\"" /qn
  status=$?
  wineserver -w
  ((status == 0)) || problems+=("exit code $status")
  find_machine_install_problems "$entry" "$version.0"
  [[ -n $(reg_value "$earlier_entry" DisplayName) ]] && problems+=("the earlier version's entry is still there")
  [[ -e $install_path/retired ]] && problems+=("the earlier version's own file is still there")
  report "exit code 0, one entry, version $version.0, none of the earlier version's files"
  ;;
msi_downgrade_is_refused)
  msi /i "\"$package_path\"" /qn
  wineserver -w
  before=$(install_state "$install_path" "$entry" /nonexistent)
  msi /i "\"$earlier_path\"" /qn
  status=$?
  wineserver -w
  after=$(install_state "$install_path" "$entry" /nonexistent)
  ((status != 0)) || problems+=("exit code 0")
  [[ $after == "$before" ]] || problems+=("the install changed")
  [[ -n $(reg_value "$earlier_entry" DisplayName) ]] && problems+=("the earlier version registered itself")
  report "exit code $status, the later version as it was"
  ;;
msi_install_for_the_user)
  run_command --standard-user "msiexec /i \"$package_path\" /qn ALLUSERS=2 MSIINSTALLPERUSER=1"
  status=$?
  wineserver -w
  user_path="$(user_folder LOCALAPPDATA)/Programs/$name"
  if [[ ! -e $user_path && -e $install_path ]]; then
    echo "SKIP   : $row: Wine's msiexec takes MSIINSTALLPERUSER=1 for nothing: it installed into $install_dir and registered the product for the machine"
    remove_all
    exit 77
  fi
  ((status == 0)) || problems+=("exit code $status")
  [[ -f $user_path/skarvel-calculator.exe ]] || problems+=("no program in $user_path")
  report "exit code 0, in $user_path"
  ;;
msi_while_the_program_runs)
  msi /i "\"$package_path\"" /qn
  wineserver -w
  before=$(install_state "$install_path" "$entry" /nonexistent)
  if ! start_program; then
    problems+=("the program did not start")
  else
    msi /x "$code" /qn
    status=$?
    after=$(install_state "$install_path" "$entry" /nonexistent)
    if ((status == 0)) && [[ $after != "$before" ]]; then
      problems+=("exit code 0 with the program's files changed under it")
    elif ((status == 0)) && [[ -n $(reg_value "$entry" DisplayName) ]]; then
      problems+=("exit code 0 for a removal that did not happen")
    fi
  fi
  report "msiexec /x while the program ran: exit code ${status:-none}"
  ;;
msi_failed_install_leaves_nothing)
  drive=$scratch/drive
  mkdir -p "$drive"
  if ! mount -t tmpfs -o size=64m,ro skarvel-test "$drive" 2>/dev/null; then
    echo "SKIP   : $row: a read-only drive needs a tmpfs, which could not be mounted"
    exit 77
  fi
  mounted=$drive
  drive_link=$WINEPREFIX/dosdevices/r:
  ln -sfn "$drive" "$drive_link"
  msi /i "\"$package_path\"" /qn 'INSTALLDIR=R:\Skarvel'
  status=$?
  wineserver -w
  ((status != 0)) || problems+=("exit code 0")
  [[ -n $(reg_value "$entry" DisplayName) ]] && problems+=("an Apps & features entry")
  [[ -n $(find "$WINEPREFIX/drive_c" -name "$name.lnk") ]] && problems+=("a Start menu entry")
  [[ -e $install_path ]] && problems+=("files in $install_dir")
  report "exit code $status, no entry, no Start menu entry, no file"
  ;;
*)
  echo "msi-test: no row $row" >&2
  exit 2
  ;;
esac
