# shellcheck shell=bash
# Sourced by scripts that hear a built program through the real Orca screen
# reader, in a desktop session of their own: a private Xvfb, session bus and
# accessibility bus, and a fresh home folder so that Orca runs at its
# defaults. Orca runs without a speech server; what it would say is in the
# SPEECH OUTPUT entries of its debug log.

# ensure_orca: installs Orca when it is missing.
ensure_orca() {
  # shellcheck source=scripts/lib/debian-packages.sh
  source "$(dirname "${BASH_SOURCE[0]}")/debian-packages.sh"
  install_missing_packages orca
}

# orca_session ROOT SCRIPT ARGS...: call first; re-runs SCRIPT under a session
# bus of its own (which the accessibility bus hangs from), then, in that run,
# starts the private display and says to the desktop that a screen reader is
# on. Sets $scratch (gone at exit) and $HOME.
orca_session() {
  local root=$1
  shift
  if [[ -z ${ORCA_SPEECH_SESSION:-} ]]; then
    ORCA_SPEECH_SESSION=1 exec dbus-run-session -- "$@"
  fi
  # shellcheck source=scripts/lib/private-xvfb.sh
  source "$root/scripts/lib/private-xvfb.sh"
  private_display_session || exit 1
  # shellcheck disable=SC2154 # private_display_session sets scratch
  export HOME=$scratch/home
  mkdir -p "$HOME"
  orca_pid=
  trap 'if [[ -n $orca_pid ]]; then kill "$orca_pid" 2>/dev/null || true; fi; stop_private_display_session' EXIT
  # What the desktop does when the user switches the screen reader on: Qt
  # opens its bridge to the accessibility bus when it sees this.
  gdbus call --session --dest org.a11y.Bus --object-path /org/a11y/bus \
    --method org.freedesktop.DBus.Properties.Set org.a11y.Status ScreenReaderEnabled '<true>' >/dev/null
}

# start_program PROGRAM LOG: the program as a desktop starts it; sets program_pid.
start_program() {
  env -u QT_QPA_PLATFORM -u WAYLAND_DISPLAY -u QT_LINUX_ACCESSIBILITY_ALWAYS_ON \
    "$1" >>"$2" 2>&1 &
  program_pid=$! # stopped with the display session, or by the caller
  export program_pid
}

# wait_for_window TITLE [TENTHS]: prints the id of the visible window with
# that title, waiting up to TENTHS tenths of a second (default 100).
wait_for_window() {
  local title=$1 id
  for _ in $(seq "${2:-100}"); do
    id=$(xdotool search --onlyvisible --name "^$title\$" 2>/dev/null | head -n1) || true
    [[ -n $id ]] && { echo "$id"; return 0; }
    sleep 0.1
  done
  echo "no window titled '$title'" >&2
  return 1
}

# start_orca LOG: starts Orca, writing its debug log to LOG, and waits until
# it has spoken; sets orca_pid.
start_orca() {
  local log=$1
  orca --replace --debug-file="$log" >"$scratch/orca.out" 2>&1 &
  orca_pid=$!
  for _ in $(seq 300); do
    grep -q "SPEECH OUTPUT" "$log" 2>/dev/null && break
    sleep 0.1
  done
  grep -q "SPEECH OUTPUT" "$log" || { echo "Orca said nothing: $(tail -n 5 "$scratch/orca.out")" >&2; exit 1; }
}

# stop_orca: ends Orca as the desktop does, so that it writes out the rest
# of its debug log (it holds the last few hundred lines until it ends).
stop_orca() {
  [[ -n $orca_pid ]] || return 0
  kill -TERM "$orca_pid" 2>/dev/null || true
  for _ in $(seq 300); do
    kill -0 "$orca_pid" 2>/dev/null || break
    sleep 0.1
  done
  # Orca that hangs in its goodbye is ended without it; what it held of its
  # log is then lost, which the caller can see from where the log stops.
  if kill -0 "$orca_pid" 2>/dev/null; then
    echo "Orca did not end within 30 s: its log may stop early" >&2
    kill -KILL "$orca_pid" 2>/dev/null || true
  fi
  wait "$orca_pid" 2>/dev/null || true
  orca_pid=
}

# speech_with_marks LOG MARKS: each utterance of Orca's log whole (it runs on
# over its line breaks until the next timestamped entry), sorted by time
# together with the lines of MARKS, which start with a time as
# HH:MM:SS.ssssss. Orca writes its log in spurts, so only the times order it.
speech_with_marks() {
  awk '
    /^[0-9][0-9]:[0-9][0-9]:[0-9][0-9]/ { speaking = /SPEECH OUTPUT/ }
    speaking { sub(/\{.established.: (True|False)\}$/, ""); print }
  ' "$1" | cat - "$2" | awk '
    # Continuation lines keep the time of the utterance they belong to.
    /^[0-9][0-9]:/ { time = substr($0, 1, 15) }
    { printf "%s\t%06d\t%s\n", time, NR, $0 }
  ' | sort -t$'\t' -k1,1 -s | cut -f3-
}

# now: the time as Orca's log writes it.
now() { date +%H:%M:%S.%N | cut -c1-15; }
