# shellcheck shell=bash
# Sourced by scripts that show real windows without touching anyone's display.
#
# start_private_xvfb DIR: starts an Xvfb on a free display, logging to
# DIR/xvfb.log, sets xvfb_pid and exports DISPLAY. Returns non-zero when the
# server does not come up within ten seconds; the caller stops it by xvfb_pid.
start_private_xvfb() {
  local dir=$1
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$dir/display" \
    >"$dir/xvfb.log" 2>&1 &
  xvfb_pid=$! # read by the caller, which stops the server
  export xvfb_pid
  for _ in $(seq 100); do
    [[ -s $dir/display ]] && break
    sleep 0.1
  done
  [[ -s $dir/display ]] || return 1
  DISPLAY=":$(head -n1 "$dir/display")"
  export DISPLAY
}

# private_display_session: a scratch folder ($scratch) holding a private
# Xvfb and the runtime folder Qt wants, all of it gone when the calling
# script exits, together with the program in $program_pid if it set one.
# With NO_XVFB set, only the scratch and runtime folders are made.
private_display_session() {
  scratch=$(mktemp -d)
  xvfb_pid=
  program_pid=
  trap stop_private_display_session EXIT
  if [[ -z ${NO_XVFB:-} ]]; then
    start_private_xvfb "$scratch" || { echo "Xvfb did not start" >&2; return 1; }
  fi
  mkdir -m 700 "$scratch/runtime"
  export XDG_RUNTIME_DIR=$scratch/runtime
}

stop_private_display_session() {
  if [[ -n ${program_pid:-} ]]; then kill "$program_pid" 2>/dev/null || true; fi
  if [[ -n ${xvfb_pid:-} ]]; then kill "$xvfb_pid" 2>/dev/null || true; fi
  wait 2>/dev/null || true
  rm -rf "$scratch"
}
