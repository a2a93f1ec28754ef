#!/usr/bin/env bash
# Runs the colour test on a desktop with a dark scheme, as a user of GNOME's
# dark style has it: a private Xvfb, Qt's GTK platform theme and GTK's dark
# Adwaita, so the scheme comes from the desktop rather than from the test.
#
#   colour-schemes-gtk-dark.sh TEST [TEST ARGUMENTS...]
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
# shellcheck source=scripts/lib/private-xvfb.sh
source "$root/scripts/lib/private-xvfb.sh"
private_display_session || exit 1
unset WAYLAND_DISPLAY
QT_QPA_PLATFORM=xcb QT_QPA_PLATFORMTHEME=gtk3 GTK_THEME=Adwaita:dark "$@"
