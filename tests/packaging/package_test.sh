#!/usr/bin/env bash
# Builds the Debian package, twice to the same bytes, and checks it as Debian
# would: lintian, its dependencies, its files, launcher, metainfo, manual page
# and changelog, and that they all carry the one version, which the installed
# program's About box shows too. Then unpacks it into a scratch root,
# starts the program from there under its own Xvfb, waits for its window and
# closes it through file > exit, as a technician would. Nothing is installed
# on this machine, also when run as root.
#
# Usage: package_test.sh BUILD_DIR SCRATCH_DIR APP_ID
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)

build_dir=$1
scratch=$2
app_id=$3
package=skarvel-calculator
title='Halvorne, LLC'
doc=share/doc/$package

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
  "share/icons/hicolor/scalable/apps/$app_id.svg"
  "share/man/man1/$package.1.gz"
  "$doc/copyright"
  "$doc/changelog.gz")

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
version=$(dpkg-deb -f "$deb" Version)
echo "package: $(basename "$deb"), version $version, $(stat -c %s "$deb") bytes"

# Built again a second later, it is the same to the byte: it dates nothing by
# the time it was built.
sleep 1
again=$scratch/again
if ! cpack --config "$build_dir/CPackConfig.cmake" -B "$again" >"$scratch/cpack-again.log" 2>&1; then
  cat "$scratch/cpack-again.log" >&2
  fail "cpack could not build the package a second time"
fi
cmp -s "$deb" "$again/$(basename "$deb")" ||
  fail "built twice, the package differs: $(sha256sum "$deb" "$again/$(basename "$deb")" | cut -c1-16 | tr '\n' ' ')"
echo "package built twice: the same $(sha256sum "$deb" | cut -c1-16)..."

# Debian's own checker at its most exacting: every tag down to the pedantic
# ones. The only ones allowed are spelling notes on the program's own texts,
# whose misspellings are the program's ("App. Decription", "Disclamer...",
# "MEASURMENT TYPE"); the package's overrides say why each is there.
command -v lintian >/dev/null || fail "lintian is missing: run scripts/install-deps.sh"
if ! lintian --fail-on error,warning --display-info --pedantic "$deb" >"$scratch/lintian.log" 2>&1; then
  cat "$scratch/lintian.log" >&2
  fail "lintian finds errors or warnings in the package"
fi
sed 's/^/lintian: /' "$scratch/lintian.log"
own_spellings='Decription|Disclamer|Measurment|measurment|MEASURMENT|Rotory'
unexpected=$(grep -E '^[EWIPX]: ' "$scratch/lintian.log" |
  grep -vE "^I: $package: spelling-error-in-binary ($own_spellings) " || true)
[[ -z $unexpected ]] || fail "lintian finds more than the program's own spellings: $unexpected"

# The Qt runtime comes from the libraries the program links (dpkg-shlibdeps);
# the platform plugins (X11 and Wayland) and the fonts it is laid out for are
# named by hand.
# Qt's SVG module is for the figure tools only: the program shows PNGs.
depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
names=$(tr ',|' '\n' <<<"$depends" | sed 's/(.*)//; s/[[:space:]]//g')
for needed in libqt6core6 libqt6gui6 libqt6widgets6 libcups2 qt6-qpa-plugins \
  qt6-wayland fonts-liberation2; do
  grep -qx "$needed" <<<"$names" || fail "the package does not depend on $needed"
done
! grep -qx 'libqt6svg6' <<<"$names" || fail "the package depends on Qt's SVG module"
# apt could install it here: every dependency resolves. Only simulated.
apt-get install --simulate --no-install-recommends -q "$deb" >"$scratch/apt-simulate.log" 2>&1 ||
  { cat "$scratch/apt-simulate.log" >&2; fail "apt cannot resolve the package's dependencies"; }

root=$scratch/root
dpkg-deb -x "$deb" "$root"
for file in "${installed_files[@]}"; do
  [[ -s $root/usr/$file ]] || fail "the package lacks /usr/$file"
done
[[ -x $root/usr/bin/$package ]] || fail "/usr/bin/$package is not executable"

# --- One version everywhere ---------------------------------------------------
metainfo=$root/usr/share/metainfo/$app_id.metainfo.xml
released=$(sed -n 's/.*<release version="\([^"]*\)".*/\1/p' "$metainfo" | head -n1)
[[ $released == "$version" ]] || fail "the metainfo's latest release is '$released', the package $version"
changelog_version=$(zcat "$root/usr/$doc/changelog.gz" | sed -n '1s/^[^ ]* (\([^)]*\)).*/\1/p')
[[ $changelog_version == "$version" ]] ||
  fail "the changelog's latest entry is '$changelog_version', the package $version"
manual_version=$(zcat "$root/usr/share/man/man1/$package.1.gz" | sed -n 's/^\.TH .*"[^"]* \([^" ]*\)" "[^"]*"$/\1/p')
[[ $manual_version == "$version" ]] || fail "the manual page is of version '$manual_version', the package $version"

# --- The print helper ---------------------------------------------------------
# A program of its own in the program's private folder, started on a print:
# it alone links libcups, and the program neither links it nor searches
# anywhere but relative to itself.
mapfile -t helpers < <(find "$root/usr" -name 'skarvel-print' -type f)
[[ ${#helpers[@]} -eq 1 ]] || fail "expected one print helper, found: ${helpers[*]}"
helper=${helpers[0]}
[[ $helper == "$root/usr/lib/"*/$package/skarvel-print ]] ||
  fail "the print helper is not in the program's private folder: $helper"
[[ -x $helper ]] || fail "the print helper is not executable"
while IFS= read -r binary; do
  if readelf -d "$binary" 2>/dev/null | grep -Eq 'libcups|libQt6PrintSupport'; then
    [[ $binary == "$helper" ]] || fail "$binary links libcups, which only the print helper may"
  fi
done < <(find "$root/usr" -type f)
readelf -d "$helper" | grep -q libcups || fail "the print helper does not link libcups"
! readelf -d "$root/usr/bin/$package" | grep -Eq 'R(UN)?PATH' ||
  fail "the installed program carries a library search path"

# --- Launcher, icons and metainfo ---------------------------------------------
desktop=$root/usr/share/applications/$app_id.desktop
desktop-file-validate "$desktop" || fail "desktop-file-validate rejects the launcher"
# validate-tree also checks that the launchable the metainfo names is installed.
appstreamcli validate-tree --no-net "$root" || fail "appstreamcli rejects the metainfo"
grep -qx "Exec=$package" "$desktop" || fail "the launcher does not start $package"
grep -qx "Icon=$app_id" "$desktop" || fail "the launcher does not name the installed icons"
grep -q "<id>$app_id</id>" "$metainfo" || fail "the metainfo is not of $app_id"
size=$(identify -format '%wx%h' "$root/usr/share/icons/hicolor/64x64/apps/$app_id.png")
[[ $size == 64x64 ]] || fail "the 64x64 icon is $size"
grep -q '<svg' "$root/usr/share/icons/hicolor/scalable/apps/$app_id.svg" ||
  fail "the scalable icon is not an SVG"

# --- Starting the unpacked program --------------------------------------------
xvfb_pid=
program_pid=
bus_pid=
stop_all() {
  if [[ -n $program_pid ]]; then kill "$program_pid" 2>/dev/null || true; fi
  if [[ -n $bus_pid ]]; then kill "$bus_pid" 2>/dev/null || true; fi
  if [[ -n $xvfb_pid ]]; then kill "$xvfb_pid" 2>/dev/null || true; fi
  wait 2>/dev/null || true
}
trap stop_all EXIT

runtime=$scratch/runtime
mkdir -m 700 "$runtime"
# shellcheck source=scripts/lib/private-xvfb.sh
source "$here/../../scripts/lib/private-xvfb.sh"
start_private_xvfb "$scratch" || fail "Xvfb did not start: $(cat "$scratch/xvfb.log")"

# A private session bus, on which the program's windows are read as a screen
# reader reads them: the About box's version is taken from there.
bus=$(XDG_RUNTIME_DIR="$runtime" dbus-daemon --session --fork --print-address=1 --print-pid=1) ||
  fail "no private session bus"
bus_address=$(sed -n 1p <<<"$bus")
bus_pid=$(sed -n 2p <<<"$bus")
export DBUS_SESSION_BUS_ADDRESS=$bus_address

# It finds its own module relative to itself; the libraries it links are this
# machine's, as they would be after an install (apt resolved them above).
env -u QT_QPA_PLATFORM -u WAYLAND_DISPLAY -u LD_LIBRARY_PATH XDG_RUNTIME_DIR="$runtime" \
  QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 \
  "$root/usr/bin/$package" >"$scratch/program.log" 2>&1 &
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
import -window root "$scratch/unpacked.png"

# Opens a menu of the menu bar by its access key and waits until it is on the
# screen, so that the next key goes to the menu: a window of the program that
# was not shown before is shown (Qt's popup menus carry the program's pid).
open_menu() {
  local before
  before=$(xdotool search --onlyvisible --pid "$program_pid" 2>/dev/null | sort)
  xdotool key "$1"
  for _ in $(seq 100); do
    if comm -13 <(echo "$before") \
      <(xdotool search --onlyvisible --pid "$program_pid" 2>/dev/null | sort) | grep -q .; then
      return 0
    fi
    sleep 0.1
  done
  fail "no menu showed within 10 s of $1"
}

# help > about from the keyboard: the About box shows the package's version.
xdotool windowfocus --sync "$window"
open_menu alt+h
xdotool key a
# Debian's own Python, which python3-pyatspi is installed for.
shown=$(XDG_RUNTIME_DIR="$runtime" /usr/bin/python3 "$here/about_box_version.py" "Skarvel Calculator" 30) ||
  fail "the About box's version could not be read; the program said: $(cat "$scratch/program.log")"
echo "the About box shows '$shown'"
[[ $shown == "Version number: $version" ]] ||
  fail "the About box shows '$shown', the package is version $version"
# Alt+C presses its Close button.
xdotool key alt+c

# file > exit from the keyboard: Alt+F opens the menu, E picks the item.
xdotool windowfocus --sync "$window"
open_menu alt+f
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
echo "the unpacked program showed '$title' and ended through file > exit"
