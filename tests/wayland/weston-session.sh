#!/usr/bin/env bash
# A Wayland desktop with no X server, for the Wayland tests: a headless
# Weston of its own, its socket in a private runtime directory, DISPLAY
# unset. In it the program itself starts and shows its calculator window,
# seen on Weston's screenshot, and then the Wayland test runs. Then the same
# desktop with an X server (Xwayland): there the program opens its window
# through X. Weston and the program are stopped by their process ids
# whatever happened.
#
#   weston-session.sh PROGRAM SCREENSHOT TEST [TEST ARGUMENTS...]
#
# SCREENSHOT is where Weston's picture of the program's first window is kept.
set -euo pipefail

program=$1
screenshot=$2
shift 2

die() {
  echo "weston-session: $*" >&2
  exit 1
}

for tool in weston weston-screenshooter Xwayland xdotool convert; do
  command -v $tool >/dev/null || die "$tool is not installed (scripts/install-deps.sh)"
done

# Under LeakSanitizer: what Qt's Wayland platform leaves at exit is
# allocated from the graphics driver that EGL loads and unloads, and only the
# slow unwinder reaches past it to the Qt frames that the suppressions name.
if [[ -n ${LSAN_OPTIONS:-} ]]; then
  export LSAN_OPTIONS=$LSAN_OPTIONS:fast_unwind_on_malloc=0
fi

runtime=$(mktemp -d "${TMPDIR:-/tmp}/skarvel-weston.XXXXXX")
chmod 700 "$runtime"
weston_pid=
xweston_pid=
program_pid=
stop() {
  if [[ -n $xweston_pid ]]; then
    kill "$xweston_pid" 2>/dev/null || true
    wait "$xweston_pid" 2>/dev/null || true
  fi
  if [[ -n $program_pid ]]; then kill "$program_pid" 2>/dev/null || true; fi
  if [[ -n $weston_pid ]]; then
    kill "$weston_pid" 2>/dev/null || true
    wait "$weston_pid" 2>/dev/null || true
  fi
  rm -rf "$runtime"
}
trap stop EXIT

unset DISPLAY WAYLAND_DISPLAY QT_QPA_PLATFORM QT_QPA_PLATFORMTHEME
export XDG_RUNTIME_DIR=$runtime
readonly socket=skarvel-wayland
# The CPU renderer, so that the screenshooter has pixels to read; --debug
# lets a client take a screenshot.
weston --backend=headless-backend.so --socket=$socket --use-pixman --width=1024 --height=768 \
  --idle-time=0 --no-config --debug --log="$runtime/weston.log" &
weston_pid=$!
for _ in $(seq 200); do
  [[ -S $runtime/$socket ]] && break
  kill -0 "$weston_pid" 2>/dev/null || break
  sleep 0.1
done
[[ -S $runtime/$socket ]] || { cat "$runtime/weston.log" >&2; die "Weston did not start"; }
export WAYLAND_DISPLAY=$socket
echo "weston-session: $(weston --version) on $runtime/$socket, DISPLAY unset"

# The program as a user starts it: it must come up, not abort for want of an
# X server, and its window must reach the screen.
"$program" >"$runtime/program.log" 2>&1 &
program_pid=$!
mkdir "$runtime/shots"
shown=
for _ in $(seq 60); do
  sleep 0.5
  kill -0 "$program_pid" 2>/dev/null || { cat "$runtime/program.log" >&2; die "the program ended"; }
  rm -f "$runtime"/shots/*.png
  (cd "$runtime/shots" && weston-screenshooter >/dev/null 2>&1) || continue
  shot=$(find "$runtime/shots" -name '*.png' -print -quit)
  [[ -n $shot ]] || continue
  # The calculator's window colour, Qt's light grey, over much of its area.
  grey=$(convert "$shot" -fill black +opaque '#efefef' -fill white -opaque '#efefef' \
    -format '%[fx:round(mean*w*h)]' info:)
  if ((grey > 40000)); then
    shown=$grey
    cp "$shot" "$screenshot"
    break
  fi
done
[[ -n $shown ]] || { cat "$runtime/program.log" "$runtime/weston.log" >&2; die "no window on the screen"; }
echo "weston-session: the program's window is on the screen ($shown pixels of its grey), see $screenshot"
kill "$program_pid"
wait "$program_pid" 2>/dev/null || true
program_pid=

"$@"

# With an X server at hand as well, the program takes it: its window is an X
# window, which the X server lists by its title. Weston binds Xwayland's
# socket in the folder every X server shares, which a machine that never ran
# one does not have yet.
mkdir -p /tmp/.X11-unix
chmod 1777 /tmp/.X11-unix 2>/dev/null || true
weston --backend=headless-backend.so --socket=$socket-x --use-pixman --width=1024 --height=768 \
  --idle-time=0 --no-config --xwayland --log="$runtime/xweston.log" &
xweston_pid=$!
display=
for _ in $(seq 200); do
  # Weston may not have opened its log yet.
  display=$(sed -n 's/.*xserver listening on display \(:[0-9]*\).*/\1/p' "$runtime/xweston.log" 2>/dev/null) || true
  [[ -n $display ]] && break
  kill -0 "$xweston_pid" 2>/dev/null || break
  sleep 0.1
done
[[ -n $display ]] || { cat "$runtime/xweston.log" >&2; die "Weston's X server did not start"; }
WAYLAND_DISPLAY=$socket-x DISPLAY=$display "$program" >"$runtime/program-x.log" 2>&1 &
program_pid=$!
window=
for _ in $(seq 100); do
  kill -0 "$program_pid" 2>/dev/null || { cat "$runtime/program-x.log" >&2; die "the program ended"; }
  window=$(DISPLAY=$display xdotool search --name '^Halvorne, LLC$' 2>/dev/null | head -n1) || true
  [[ -n $window ]] && break
  sleep 0.1
done
[[ -n $window ]] || { cat "$runtime/program-x.log" >&2; die "with X and Wayland both at hand, the program did not open its window through X"; }
echo "weston-session: with Xwayland ($display) at hand, the calculator is X window $window"
