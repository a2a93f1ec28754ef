#!/bin/sh
# Runs a command in a desktop session of its own, as a screen reader meets
# one: its own X server, session bus and accessibility bus. The buses live in
# a runtime folder of their own, so that no other session's screen reader
# hears the program, and go when the command ends.
set -eu
runtime=$(mktemp -d)
trap 'rm -rf "$runtime"' EXIT
export XDG_RUNTIME_DIR="$runtime"
export QT_QPA_PLATFORM=xcb
# Qt opens its accessibility bridge only when the desktop says a screen reader
# is on; a bare session says nothing.
export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
dbus-run-session -- xvfb-run -a -s "-screen 0 1280x1024x24 -nolisten tcp" "$@"
