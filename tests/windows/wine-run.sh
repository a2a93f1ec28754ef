#!/usr/bin/env bash
# Runs a cross-built Windows test under Wine, in the Wine prefix, X server
# and library path that scripts/windows-test.sh set up. A QtTest log that the
# test writes to a file (-o Z:/path,txt) is shown afterwards: under Wine it
# does not reach the terminal otherwise.
set -uo pipefail
log=
args=("$@")
for ((i = 1; i < ${#args[@]}; i++)); do
  if [[ ${args[i - 1]} == -o && ${args[i]} == Z:*,txt ]]; then
    log=${args[i]#Z:}
    log=${log%,txt}
  fi
done
[[ -n $log ]] && rm -f "$log"
# Wine keeps Unix variables named QT_* from Windows programs, so that a Linux
# desktop's Qt settings do not reach them; it hands WINEQT_* over as QT_*.
for name in $(compgen -e); do
  [[ $name == QT_* ]] && export "WINE$name=${!name}"
done
wine "$@"
status=$?
[[ -n $log && -f $log ]] && cat "$log"
exit "$status"
