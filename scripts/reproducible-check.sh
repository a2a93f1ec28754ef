#!/usr/bin/env bash
# make reproducible: builds the checked-out commit twice, from two fresh
# clones in folders of different names and depths, without ccache (which
# would hand the second build the first one's objects), and compares what
# ships: the Debian package, the Windows installer, the uninstall command it
# carries and every .exe and DLL it installs. Prints each file's SHA-256 and
# fails when any of them differs between the two builds.
#
#   scripts/reproducible-check.sh
#
# The commit is the one checked out (HEAD), not the working tree. The Windows
# Qt comes from scripts/windows-qt.sh's cache, the same for both builds.
set -euo pipefail
cd "$(dirname "$0")/.."
repo=$PWD
commit=$(git rev-parse HEAD)
jobs=${JOBS:-$(nproc)}
export CCACHE_DISABLE=1

work=$(mktemp -d "${TMPDIR:-/tmp}/skarvel-reproducible.XXXXXX")
trap 'rm -rf "$work"' EXIT

bash scripts/install-deps.sh
bash scripts/install-windows-deps.sh
qt=$(JOBS=$jobs bash scripts/windows-qt.sh)

# Builds the commit in FOLDER and lists what ships, with its checksums, in
# FOLDER.sums (paths from the build folders, the same in both).
build() { # FOLDER
  local folder=$1 started
  started=$(date +%s)
  git clone --quiet --no-hardlinks "$repo" "$folder"
  git -C "$folder" checkout --quiet --detach "$commit"
  (
    cd "$folder"
    cmake --preset default -DSKARVEL_BUILD_TESTS=OFF
    cmake --build --preset default -j "$jobs"
    (cd build && cpack)
    SKARVEL_WINDOWS_QT=$qt cmake --preset windows -DSKARVEL_BUILD_TESTS=OFF
    cmake --build --preset windows -j "$jobs"
  ) >"$folder.log" 2>&1 || {
    tail -30 "$folder.log" >&2
    echo "reproducible-check: the build in $folder failed" >&2
    exit 1
  }
  (
    cd "$folder"
    sha256sum build/*.deb build-windows/*-setup.exe \
      build-windows/packaging/windows/windows-installer/uninstall.exe
    cd build-windows/packaging/windows/windows-installer/stage
    find . -type f \( -name '*.exe' -o -name '*.dll' \) -exec sha256sum {} + | sort -k2
  ) >"$folder.sums"
  echo "reproducible-check: built $commit in $folder in $(($(date +%s) - started)) s"
}

started=$(date +%s)
build "$work/one"
build "$work/the/second/clone"
if diff "$work/one.sums" "$work/the/second/clone.sums" >"$work/differences"; then
  cat "$work/one.sums"
  echo "reproducible-check: both builds give the same $(wc -l <"$work/one.sums") files, in $(($(date +%s) - started)) s"
else
  echo "reproducible-check: the builds differ (< the first, > the second):" >&2
  cat "$work/differences" >&2
  exit 1
fi
