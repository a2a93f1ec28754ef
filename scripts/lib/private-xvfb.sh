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
