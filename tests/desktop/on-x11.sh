#!/usr/bin/env bash
# Runs a window test on X11 in a private Xvfb, for what the offscreen
# platform does not have, such as the selection that the middle button
# pastes.
#
#   on-x11.sh TEST [TEST ARGUMENTS...]
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
# shellcheck source=scripts/lib/private-xvfb.sh
source "$root/scripts/lib/private-xvfb.sh"
private_display_session || exit 1
unset WAYLAND_DISPLAY
QT_QPA_PLATFORM=xcb "$@"
