#!/usr/bin/env bash
# Builds the Windows Qt that the Windows program is cross-built against, from
# Debian's own source of the Qt base this machine runs, and prints the prefix
# it is installed in (the only line on standard output; progress goes to
# standard error).
#
# The build takes half an hour or more, so the installed prefix is kept in a
# cache outside any build folder, keyed by the Qt source version, the
# compiler and the options below; a later run with the same key reuses it.
# The cache is $SKARVEL_CACHE_DIR, else $XDG_CACHE_HOME/skarvel-calculator,
# else /var/cache/skarvel-calculator (root) or ~/.cache/skarvel-calculator.
#
# The machine's package sources are left as they are: the source package is
# fetched through a private apt configuration that exists only for this run.
set -euo pipefail
repo=$(cd "$(dirname "$0")/.." && pwd)
jobs=${JOBS:-$(nproc)}

log() { printf '%s windows-qt: %s\n' "$(date -u +%H:%M:%S)" "$*" >&2; }

# What the build itself needs: the cross compiler, the host's Qt of the same
# version for its tools (moc, rcc, uic) and CMake packages, and dpkg-source to
# unpack the source package with Debian's patches.
packages=(
  cmake ninja-build ccache perl xz-utils dpkg-dev
  g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64
  qt6-base-dev qt6-base-dev-tools
)
# shellcheck source=scripts/lib/debian-packages.sh
source "$repo/scripts/lib/debian-packages.sh"
install_missing_packages "${packages[@]}"

# The host tools must be the very version being cross-built.
source_version=$(dpkg-query -W -f='${source:Version}' libqt6core6)
qt_version=${source_version%%+*}
qt_version=${qt_version%%-*}

toolchain=$repo/cmake/mingw-w64-x86_64.cmake
# Only what the program and its tests use: Core, Gui, Widgets with the
# windows platform plugin and the Windows styles, and Test. Printing goes
# straight to the spooler, so PrintSupport is left out; so is every other
# part of Qt that the build spent its time on and the program never loads,
# each with the reason it can go.
options=(
  -DCMAKE_BUILD_TYPE=Release
  -DBUILD_SHARED_LIBS=ON
  -DQT_BUILD_EXAMPLES=OFF
  -DQT_BUILD_TESTS=OFF
  -DQT_HOST_PATH=/usr
  # The cross toolchain's package search sees only the Windows root; the
  # host's Qt tools are found through this folder.
  -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake
  # Debian's source drops the Windows tablet header for its licence; without
  # it the windows platform plugin only builds with tablet events off.
  -DFEATURE_tabletevent=OFF
  # As configure's -no-opengl: FEATURE_opengl alone would leave dynamic GL on.
  -DINPUT_opengl=no
  -DFEATURE_vulkan=OFF
  -DFEATURE_sql=OFF
  -DFEATURE_network=OFF
  -DFEATURE_dbus=OFF
  -DFEATURE_xml=OFF
  -DFEATURE_concurrent=OFF
  -DFEATURE_printsupport=OFF
  -DFEATURE_openssl=OFF
  -DFEATURE_icu=OFF
  -DFEATURE_zstd=OFF
  # The program shows PNGs, which Qt Gui reads itself; no image format plugins.
  -DFEATURE_jpeg=OFF
  -DFEATURE_gif=OFF
  -DFEATURE_ico=OFF
  # Qt's own copies: the MinGW root has none of these libraries.
  -DFEATURE_system_zlib=OFF
  -DFEATURE_system_pcre2=OFF
  -DFEATURE_system_png=OFF
  -DFEATURE_system_jpeg=OFF
  -DFEATURE_system_harfbuzz=OFF
  -DFEATURE_system_freetype=OFF
  -DFEATURE_system_doubleconversion=OFF
  # The windows platform plugin draws with GDI and reads the system's fonts
  # through DirectWrite and GDI. The plugin built a second time for Direct2D
  # 1.1, and FreeType with the offscreen platform that needs it, are never
  # loaded. (Direct2D itself stays: Qt 6.4 builds its DirectWrite font
  # engine, which high-DPI text uses, only with it.)
  -DFEATURE_direct2d1_1=OFF
  -DFEATURE_freetype=OFF
  # Nothing on Windows writes a PDF (the spooler is handed the page as an
  # image) or reads or writes Markdown.
  -DFEATURE_pdf=OFF
  -DFEATURE_textmarkdownreader=OFF
  -DFEATURE_textmarkdownwriter=OFF
  # Core's MIME database, time zones beyond the system's, calendars beyond
  # the Gregorian, futures and the command line parser serve no window of
  # the program and no part of Qt it uses.
  -DFEATURE_mimetype=OFF
  -DFEATURE_timezone=OFF
  -DFEATURE_hijricalendar=OFF
  -DFEATURE_islamiccivilcalendar=OFF
  -DFEATURE_jalalicalendar=OFF
  -DFEATURE_future=OFF
  -DFEATURE_commandlineparser=OFF
  # Widgets that neither the program's windows nor Qt's message box and
  # menus, which the program shows, are made of. (The input dialog stays:
  # the Windows Vista style's header includes it whether it is built or not.)
  -DFEATURE_graphicsview=OFF
  -DFEATURE_mdiarea=OFF
  -DFEATURE_dockwidget=OFF
  -DFEATURE_toolbox=OFF
  -DFEATURE_calendarwidget=OFF
  -DFEATURE_datetimeedit=OFF
  -DFEATURE_dial=OFF
  -DFEATURE_lcdnumber=OFF
  -DFEATURE_splashscreen=OFF
  -DFEATURE_wizard=OFF
  -DFEATURE_colordialog=OFF
  -DFEATURE_fontdialog=OFF
  -DFEATURE_filedialog=OFF
  -DFEATURE_progressdialog=OFF
  -DFEATURE_errormessage=OFF
  -DFEATURE_fontcombobox=OFF
  -DFEATURE_textbrowser=OFF
  -DFEATURE_columnview=OFF
  -DFEATURE_tablewidget=OFF
  -DFEATURE_treewidget=OFF
  -DFEATURE_datawidgetmapper=OFF
  -DFEATURE_commandlinkbutton=OFF
  -DFEATURE_keysequenceedit=OFF
  -DFEATURE_scroller=OFF
  # -Os rather than -O3: the compiler spends less time on each object, and
  # the program, a few windows, gains nothing from Qt's speed.
  -DFEATURE_optimize_size=ON
)
compiler_version=$(dpkg-query -W -f='${Version}' g++-mingw-w64-x86-64-posix)
key=$( {
  printf '%s\n' "$source_version" "$compiler_version" "${options[@]}"
  cat "$toolchain"
} | sha256sum | cut -c1-12)

cache_root=${SKARVEL_CACHE_DIR:-}
if [[ -z $cache_root ]]; then
  if [[ -n ${XDG_CACHE_HOME:-} ]]; then
    cache_root=$XDG_CACHE_HOME/skarvel-calculator
  elif [[ $(id -u) -eq 0 ]]; then
    cache_root=/var/cache/skarvel-calculator
  else
    cache_root=$HOME/.cache/skarvel-calculator
  fi
fi
prefix=$cache_root/qt-$qt_version-mingw-w64-$key
mkdir -p "$cache_root"

# Two builds started at once (make windows and make test-windows) share one
# Qt build: the second waits for the first.
exec 9>"$cache_root/qt-$key.lock"
flock 9

if [[ -f $prefix/lib/cmake/Qt6/Qt6Config.cmake ]]; then
  log "reusing $prefix"
  echo "$prefix"
  exit 0
fi

# A build that was stopped (the machine went down, the session ended) goes on
# where it stopped: the folder holds the source and the configured build
# under the same key, each marked done when it was.
work=$cache_root/qt-$key.work
started=$(date +%s)
if [[ ! -f $work/fetched ]]; then
  rm -rf "$work"
  mkdir -p "$work/apt/lists/partial" "$work/apt/cache/archives/partial" "$work/apt/sources.list.d"

  # A deb-src twin of every source the machine already uses, seen only by
  # the apt calls below.
  for f in /etc/apt/sources.list.d/*.sources; do
    [[ -e $f ]] || continue
    sed 's/^Types:.*/Types: deb-src/' "$f" >"$work/apt/sources.list.d/$(basename "$f")"
  done
  for f in /etc/apt/sources.list.d/*.list; do
    [[ -e $f ]] || continue
    sed -n 's/^deb \(.*\)/deb-src \1/p' "$f" >"$work/apt/sources.list.d/$(basename "$f")"
  done
  if [[ -f /etc/apt/sources.list ]]; then
    sed -n 's/^deb \(.*\)/deb-src \1/p' /etc/apt/sources.list >"$work/apt/sources.list"
  else
    : >"$work/apt/sources.list"
  fi
  apt_private=(
    -o "Dir::Etc::SourceList=$work/apt/sources.list"
    -o "Dir::Etc::SourceParts=$work/apt/sources.list.d"
    -o "Dir::State::Lists=$work/apt/lists"
    -o "Dir::Cache=$work/apt/cache"
    -o "APT::Sandbox::User=root"
  )
  log "fetching qt6-base $source_version"
  apt-get "${apt_private[@]}" update -q >&2
  (cd "$work" && apt-get "${apt_private[@]}" source -q "qt6-base=$source_version" >&2)
  touch "$work/fetched"
fi
source_dir=$(find "$work" -mindepth 1 -maxdepth 1 -type d -name 'qt6-base-*' | head -n1)
[[ -n $source_dir ]] || {
  log "no source folder after apt-get source"
  exit 1
}
fetched=$(date +%s)

# A configured build names the toolchain file it was made with; one made from
# a checkout that is gone since is configured anew (ccache keeps the objects).
if [[ -f $work/configured ]]; then
  used=$(sed -n 's/^CMAKE_TOOLCHAIN_FILE:[A-Z]*=//p' "$work/build/CMakeCache.txt" 2>/dev/null)
  [[ -n $used && -f $used ]] || rm -f "$work/configured"
fi
if [[ ! -f $work/configured ]]; then
  # The build keeps its own copy of the toolchain file, which the key covers.
  cp "$toolchain" "$work/mingw-w64-x86_64.cmake"
  launcher=()
  if command -v ccache >/dev/null; then
    launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
  fi
  log "configuring into $work/build"
  rm -rf "$work/build"
  cmake -S "$source_dir" -B "$work/build" -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE="$work/mingw-w64-x86_64.cmake" \
    -DCMAKE_INSTALL_PREFIX="$prefix" \
    "${launcher[@]}" "${options[@]}" >&2
  touch "$work/configured"
fi
configured=$(date +%s)

log "building with $jobs jobs"
cmake --build "$work/build" -j "$jobs" >&2
built=$(date +%s)

# Installed under a staging root first, so the cache never holds half a Qt.
DESTDIR=$work/stage cmake --install "$work/build" >&2
mv "$work/stage$prefix" "$prefix"
rm -rf "$work"
finished=$(date +%s)
log "fetch $((fetched - started)) s, configure $((configured - fetched)) s, build $((built - configured)) s, install $((finished - built)) s; $(du -sh "$prefix" | cut -f1) in $prefix"
echo "$prefix"
