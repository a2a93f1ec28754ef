#!/usr/bin/env bash
# Runs the colour test on a desktop whose scheme comes from GTK, as a GNOME
# user has it: a private Xvfb, Qt's GTK platform theme and the given GTK
# theme (Adwaita, or Adwaita:dark for GNOME's dark style), so the scheme
# comes from the desktop rather than from the test.
#
#   colour-schemes-gtk.sh GTK_THEME TEST [TEST ARGUMENTS...]
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
theme=$1
shift
# shellcheck source=scripts/lib/private-xvfb.sh
source "$root/scripts/lib/private-xvfb.sh"
private_display_session || exit 1
unset WAYLAND_DISPLAY
QT_QPA_PLATFORM=xcb QT_QPA_PLATFORMTHEME=gtk3 GTK_THEME=$theme "$@"
