#!/usr/bin/env bash
# make test-windows: the Windows build's tests under Wine. The unit and
# window tests, then the installer and the installed program
# (tests/windows/installed-program-test.sh), all through ctest in the
# Windows build folder, in a world of their own: a private X server, a private
# Wine prefix and a private CUPS scheduler with a PDF printer, which Wine's
# spooler prints to. Nothing of it outlives the run.
#
#   scripts/windows-test.sh [BUILD_DIR [CTEST_ARGUMENTS...]]
#
# BUILD_DIR is build-windows unless given; ctest's own arguments pick tests
# (-R installed_program runs only the installer's).
#
# SKARVEL_SCREENSHOT_DIR=<folder> keeps the pictures of the installed
# program's three windows there.
set -euo pipefail
cd "$(dirname "$0")/.."
repo=$PWD
build=$(cd "${1:-build-windows}" && pwd)
shift $(($# > 0 ? 1 : 0))

qt=$(sed -n 's/^SKARVEL_WINDOWS_QT_PREFIX:[A-Z]*=//p' "$build/CMakeCache.txt")
[[ -d $qt/bin ]] || {
  echo "windows-test: $build was not configured with the Windows Qt (make windows does)" >&2
  exit 1
}

# shellcheck source=scripts/lib/private-xvfb.sh
source scripts/lib/private-xvfb.sh

scratch=$(mktemp -d "${TMPDIR:-/tmp}/skarvel-wine.XXXXXX")
xvfb_pid=
export WINEPREFIX=$scratch/prefix
stop() {
  # Every Windows process of this prefix, and nothing else: wineserver knows
  # them by the prefix.
  wineserver -k 2>/dev/null || true
  "$repo/tests/printing/cups-harness.sh" stop "$scratch/cups" >/dev/null 2>&1 || true
  [[ -n $xvfb_pid ]] && kill "$xvfb_pid" 2>/dev/null
  rm -rf "$scratch"
}
trap stop EXIT

start_private_xvfb "$scratch" || {
  echo "windows-test: the private X server did not start" >&2
  exit 1
}

# The printer Wine's spooler hands its pages to. The printing cases say so
# and are skipped where it cannot run.
"$repo/tests/printing/cups-harness.sh" start "$scratch/cups"
export SKARVEL_CUPS_STATE=$scratch/cups
if [[ -f $scratch/cups/server ]]; then
  # Wine reads its printers from the scheduler it is given when it starts.
  CUPS_SERVER=$(<"$scratch/cups/server")
  export CUPS_SERVER
fi

export WINEDEBUG=-all
# No Mono or Gecko: nothing here is .NET or HTML, and Wine would ask for them.
export WINEDLLOVERRIDES="mscoree,mshtml="
started=$(date +%s)
wineboot --init
wineserver -w
echo "windows-test: a new Wine prefix in $(($(date +%s) - started)) s"

# A new prefix has neither of the faces the windows were laid out in, and
# the face Wine would take instead is a CFF font that its PostScript driver
# cannot print. Windows has both; here they are Liberation Sans, which has
# their metrics.
for face in "Arial" "MS Sans Serif"; do
  wine reg add 'HKCU\Software\Wine\Fonts\Replacements' /v "$face" /t REG_SZ \
    /d "Liberation Sans" /f >/dev/null
done
# The private X server has no window manager: Wine would wait two seconds for
# one to withdraw every window it hides, and leave the keyboard focus to it.
# Wine manages the windows itself, as it does in its own virtual desktop.
wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /t REG_SZ /d N /f >/dev/null
wineserver -w

# The tests run from the build tree, beside neither Qt nor the compiler's
# runtime: Wine finds them through its own PATH.
runtime_dirs=("$qt/bin")
for dll in libstdc++-6.dll libgcc_s_seh-1.dll; do
  runtime_dirs+=("$(dirname "$(x86_64-w64-mingw32-g++-posix -print-file-name=$dll)")")
done
runtime_dirs+=(/usr/x86_64-w64-mingw32/lib)
WINEPATH=$(printf 'Z:%s;' "${runtime_dirs[@]}")
export WINEPATH
export QT_PLUGIN_PATH="Z:$qt/plugins"

# One at a time: the window tests and the installed program share one
# display and its keyboard focus.
ctest --test-dir "$build" --output-on-failure -j 1 "$@"
