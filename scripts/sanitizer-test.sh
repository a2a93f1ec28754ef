#!/usr/bin/env bash
# Builds the whole program and its test suite with AddressSanitizer (with
# LeakSanitizer) and UndefinedBehaviorSanitizer in a build folder of its own,
# and runs every test there. Any report fails the test that made it.
#   usage: scripts/sanitizer-test.sh [build-dir]   (default build-asan)
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=${1:-build-asan}
jobs=${JOBS:-$(nproc)}

sanitize="-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer"
# -O1 keeps the instrumented build and its run short on a small CI machine
# while the stacks in a report still read well.
cmake -S . -B "$build_dir" -G Ninja \
    -DCMAKE_BUILD_TYPE=Sanitize \
    -DCMAKE_CXX_FLAGS_SANITIZE="-O1 -g $sanitize" \
    -DCMAKE_EXE_LINKER_FLAGS_SANITIZE="$sanitize" \
    -DCMAKE_SHARED_LINKER_FLAGS_SANITIZE="$sanitize"
cmake --build "$build_dir" -j "$jobs"

suppressions=$PWD/scripts/lsan-suppressions.txt
export ASAN_OPTIONS=detect_leaks=1:halt_on_error=1:abort_on_error=0:exitcode=86:detect_stack_use_after_return=1:check_initialization_order=1:strict_init_order=1
export LSAN_OPTIONS=suppressions=$suppressions:print_suppressions=0:exitcode=87
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1:exitcode=88
ctest --test-dir "$build_dir" --output-on-failure -j "$jobs"
