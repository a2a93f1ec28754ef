#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing need.
# Safe to run again: it only asks apt for what is missing.
set -euo pipefail

packages=(
  # build
  cmake ninja-build g++ make pkg-config ccache
  qt6-base-dev qt6-qpa-plugins libgl-dev libcups2-dev
  libgtest-dev googletest
  # tools/: drawing the SVG sources of the icon and figures (the program
  # itself shows PNGs and needs no SVG support)
  qt6-svg-dev
  # the accessibility test plays a listening screen reader through Qt's
  # private platform interface
  qt6-base-private-dev
  # the calculation's fuzzer: clang with its libFuzzer and sanitizer runtimes
  clang libclang-rt-14-dev
  # make test keeps the sources as clang-format lays them out and quiet
  # under clang-tidy
  clang-format clang-tidy
  # and every shell script quiet under shellcheck
  shellcheck
  # the screen reader test listens on a desktop's accessibility bus: a
  # session bus, the accessibility bus and its registry
  dbus-daemon at-spi2-core
  # bench/: the start-up probe watches and drives the X server
  libx11-dev libxtst-dev libxdamage-dev
  # the locales whose ways of writing numbers the tests and a manual check
  # go through: English, German (decimal comma), French (no-break space
  # grouping)
  locales
  # fonts with Arial/Helvetica metrics, so the laid-out captions fit
  fonts-liberation2 fontconfig
  # running without a display, and looking at what the windows show
  xvfb xauth imagemagick
  # the program on a Wayland desktop: Qt's Wayland platform, and a headless
  # compositor with its X server to run it under in the tests; Qt's GTK
  # platform theme, to look at the windows in a desktop's dark colour scheme
  qt6-wayland weston xwayland qt6-gtk-platformtheme
  # the Debian package and its test: dpkg-shlibdeps and file for CPack,
  # Debian's package checker, the launcher and metainfo validators, and
  # driving the unpacked program's window
  dpkg-dev file lintian desktop-file-utils appstream xdotool x11-utils
  # reading what the unpacked program's About box shows, as a screen reader
  # does: a private session bus and the accessibility bus on it
  dbus-daemon at-spi2-core python3-pyatspi
  # real printing in the tests: a private scheduler and a PDF printer
  cups cups-client cups-bsd cups-filters printer-driver-cups-pdf ghostscript poppler-utils
)

# shellcheck source=scripts/lib/debian-packages.sh
source "$(dirname "$0")/lib/debian-packages.sh"
install_missing_packages "${packages[@]}"

for name in en_US de_DE fr_FR; do
  if ! locale -a 2>/dev/null | grep -qi "^${name}\.utf-\?8$"; then
    echo "Generating the ${name}.UTF-8 locale"
    "${as_root[@]}" sed -i "s/^# *\(${name}.UTF-8 UTF-8\)/\1/" /etc/locale.gen
    generate=1
  fi
done
if [[ -n ${generate:-} ]]; then
  "${as_root[@]}" locale-gen >/dev/null
fi
