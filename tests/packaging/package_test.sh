#!/usr/bin/env bash
# Builds the Debian package, checks its dependencies, files, launcher and
# metainfo, installs it (with apt as root, else into a scratch root), starts
# the installed program under its own Xvfb, waits for its window and closes it
# through file > exit, as a technician would.
#
# Usage: package_test.sh BUILD_DIR SCRATCH_DIR APP_ID
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)

build_dir=$1
scratch=$2
app_id=$3
package=skarvel-calculator
title='Halvorne, LLC'

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

rm -rf "$scratch"
mkdir -p "$scratch"

installed_files=("bin/$package"
  "share/applications/$app_id.desktop"
  "share/metainfo/$app_id.metainfo.xml"
  "share/icons/hicolor/64x64/apps/$app_id.png"
  "share/icons/hicolor/scalable/apps/$app_id.svg")

# --- cmake --install ----------------------------------------------------------
prefix=$scratch/prefix
cmake --install "$build_dir" --prefix "$prefix" >"$scratch/install-prefix.log" ||
  fail "cmake --install failed"
for file in "${installed_files[@]}"; do
  [[ -s $prefix/$file ]] || fail "cmake --install did not put $file under the prefix"
done

# --- The package --------------------------------------------------------------
if ! cpack --config "$build_dir/CPackConfig.cmake" -B "$scratch" >"$scratch/cpack.log" 2>&1; then
  cat "$scratch/cpack.log" >&2
  fail "cpack could not build the package"
fi
debs=("$scratch/${package}"_*.deb)
[[ ${#debs[@]} -eq 1 && -f ${debs[0]} ]] || fail "expected one package, found: ${debs[*]}"
deb=${debs[0]}
echo "package: $(basename "$deb"), $(stat -c %s "$deb") bytes"

# The Qt runtime comes from the libraries the program links (dpkg-shlibdeps);
# the platform plugins and the fonts it is laid out for are named by hand.
depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
names=$(tr ',|' '\n' <<<"$depends" | sed 's/(.*)//; s/[[:space:]]//g')
for needed in libqt6core6 libqt6gui6 libqt6widgets6 libqt6printsupport6 libcups2 \
  qt6-qpa-plugins fonts-liberation2; do
  grep -qx "$needed" <<<"$names" || fail "the package does not depend on $needed"
done

root=$scratch/root
dpkg-deb -x "$deb" "$root"
for file in "${installed_files[@]}"; do
  [[ -s $root/usr/$file ]] || fail "the package lacks /usr/$file"
done
[[ -x $root/usr/bin/$package ]] || fail "/usr/bin/$package is not executable"
# Its only library search path is the folder of its own modules, relative to
# the program: never a build folder or another absolute path.
search_path=$(readelf -d "$root/usr/bin/$package" | sed -n 's/.*R\(UN\)\?PATH.*\[\(.*\)\]/\2/p')
# shellcheck disable=SC2016 # $ORIGIN is the loader's word, not the shell's
[[ $search_path == '$ORIGIN/../lib/'*'/skarvel-calculator' || $search_path == '$ORIGIN/../lib/skarvel-calculator' ]] ||
  fail "the installed program searches for libraries in: '$search_path'"
module=$(realpath -m "$root/usr/bin/${search_path#\$ORIGIN/}/libskarvel-printing.so")
[[ -s $module ]] || fail "the printer support module is not where the program looks: $module"
! readelf -d "$root/usr/bin/$package" | grep -Eq 'libQt6PrintSupport|libcups' ||
  fail "the program links the printer support instead of loading it on the first print"

# --- Launcher, icons and metainfo ---------------------------------------------
desktop=$root/usr/share/applications/$app_id.desktop
desktop-file-validate "$desktop" || fail "desktop-file-validate rejects the launcher"
# validate-tree also checks that the launchable the metainfo names is installed.
appstreamcli validate-tree --no-net "$root" || fail "appstreamcli rejects the metainfo"
grep -qx "Exec=$package" "$desktop" || fail "the launcher does not start $package"
grep -qx "Icon=$app_id" "$desktop" || fail "the launcher does not name the installed icons"
size=$(identify -format '%wx%h' "$root/usr/share/icons/hicolor/64x64/apps/$app_id.png")
[[ $size == 64x64 ]] || fail "the 64x64 icon is $size"
grep -q '<svg' "$root/usr/share/icons/hicolor/scalable/apps/$app_id.svg" ||
  fail "the scalable icon is not an SVG"

# --- Installing ---------------------------------------------------------------
is_installed() {
  [[ $(dpkg-query -W -f='${Status}' "$package" 2>/dev/null) == 'install ok installed' ]]
}
remove_when_done=false
remove_package() {
  if $remove_when_done && is_installed; then
    remove_when_done=false
    apt-get remove -y -q -o DPkg::Lock::Timeout=30 "$package" >"$scratch/remove.log" 2>&1 ||
      { cat "$scratch/remove.log" >&2; echo "could not remove $package" >&2; }
  fi
}

xvfb_pid=
program_pid=
stop_all() {
  if [[ -n $program_pid ]]; then kill "$program_pid" 2>/dev/null || true; fi
  if [[ -n $xvfb_pid ]]; then kill "$xvfb_pid" 2>/dev/null || true; fi
  wait 2>/dev/null || true
  remove_package
}
trap stop_all EXIT

if [[ $(id -u) -eq 0 ]]; then
  # As root (CI), the real thing: apt installs it, resolving its
  # dependencies, and removes it again afterwards unless it was there before.
  # Test runs from other build folders wait for each other.
  exec 9>/tmp/skarvel-calculator-package-test.lock
  flock -w 90 9 || fail "another package test holds the lock"
  is_installed || remove_when_done=true
  if ! DEBIAN_FRONTEND=noninteractive apt-get install -y -q --reinstall --no-install-recommends \
    -o DPkg::Lock::Timeout=30 "$deb" >"$scratch/install.log" 2>&1; then
    cat "$scratch/install.log" >&2
    fail "apt-get could not install the package"
  fi
  program=/usr/bin/$package
  [[ -f /usr/share/applications/$app_id.desktop ]] || fail "the launcher was not installed"
else
  echo "not root: running the program from the unpacked package"
  program=$root/usr/bin/$package
fi

# --- Starting the installed program -------------------------------------------
runtime=$scratch/runtime
mkdir -m 700 "$runtime"
# shellcheck source=scripts/lib/private-xvfb.sh
source "$here/../../scripts/lib/private-xvfb.sh"
start_private_xvfb "$scratch" || fail "Xvfb did not start: $(cat "$scratch/xvfb.log")"

env -u QT_QPA_PLATFORM -u WAYLAND_DISPLAY XDG_RUNTIME_DIR="$runtime" \
  "$program" >"$scratch/program.log" 2>&1 &
program_pid=$!

windows=$(timeout 30 xdotool search --sync --onlyvisible --name "^$title\$") ||
  fail "no window titled '$title' within 30 s; the program said: $(cat "$scratch/program.log")"
window=${windows%%$'\n'*}
echo "window $window titled '$title'"
# An X11 desktop finds the window's launcher, and so its name and icon in
# the dock, by the window class the launcher names.
wm_class=$(sed -n 's/^StartupWMClass=//p' "$desktop")
[[ -n $wm_class ]] || fail "the launcher names no window class"
# (Properties are read whole before grep: grep -q stops at the first match,
# and under pipefail the writer's broken pipe would fail the check.)
class_property=$(xprop -id "$window" WM_CLASS)
grep -qF "\"$wm_class\"" <<<"$class_property" ||
  fail "the window's class is not '$wm_class': $class_property"
icon_property=$(xprop -id "$window" _NET_WM_ICON)
grep -q 'Icon (' <<<"$icon_property" || fail "the window has no icon: ${icon_property:0:200}"
import -window root "$scratch/installed.png"

# file > exit: a click on the menu's title at the window's top left opens it,
# and its access key picks the item.
geometry=$(xdotool getwindowgeometry --shell "$window")
window_x=$(sed -n 's/^X=//p' <<<"$geometry")
window_y=$(sed -n 's/^Y=//p' <<<"$geometry")
xdotool mousemove $((window_x + 15)) $((window_y + 8)) click 1
sleep 0.5
xdotool key e
for _ in $(seq 100); do
  kill -0 "$program_pid" 2>/dev/null || break
  sleep 0.1
done
kill -0 "$program_pid" 2>/dev/null && fail "the program is still running 10 s after file > exit"
status=0
wait "$program_pid" || status=$?
program_pid=
[[ $status -eq 0 ]] || fail "the program ended with status $status: $(cat "$scratch/program.log")"
echo "the installed program showed '$title' and ended through file > exit"
