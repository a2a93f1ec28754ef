#!/usr/bin/env bash
# Installs the Debian packages that building the Windows program and its
# installer, and testing them under Wine, need (scripts/windows-qt.sh installs
# those of the Windows Qt itself). Safe to run again: it only asks apt for
# what is missing.
set -euo pipefail

packages=(
  # the cross build
  cmake ninja-build ccache g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64
  qt6-base-dev qt6-base-dev-tools
  # GoogleTest's source, built with the Windows tests
  googletest
  # the installers: NSIS, and wixl for the Windows Installer package
  # (msitools, whose msiinfo reads one)
  nsis wixl msitools
  # running the Windows program and its tests: Wine, a private X server to
  # show its windows on, driving them and reading what they show
  wine wine64 xvfb xauth xdotool x11-utils imagemagick tesseract-ocr tesseract-ocr-eng
  # the faces a new Wine prefix lacks, with Arial's metrics
  fonts-liberation2
  # the private scheduler with a PDF printer that Wine's spooler prints to
  cups cups-client cups-bsd cups-filters printer-driver-cups-pdf ghostscript poppler-utils
  python3
)

# shellcheck source=scripts/lib/debian-packages.sh
source "$(dirname "$0")/lib/debian-packages.sh"
install_missing_packages "${packages[@]}"
