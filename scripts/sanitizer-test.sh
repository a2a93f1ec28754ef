#!/usr/bin/env bash
# Builds the whole program and its test suite with AddressSanitizer (with
# LeakSanitizer) and UndefinedBehaviorSanitizer in build-asan/ (the `asan`
# presets: flags, and the sanitizers' options for the run), and runs every
# test there. Any report fails the test that made it.
#   usage: scripts/sanitizer-test.sh
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=${JOBS:-$(nproc)}

cmake --preset asan
cmake --build --preset asan -j "$jobs"
ctest --preset asan -j "$jobs"
