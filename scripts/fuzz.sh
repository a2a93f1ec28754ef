#!/usr/bin/env bash
# Builds the calculation's libFuzzer target with clang and runs it.
#   scripts/fuzz.sh           fuzzes until stopped (Ctrl+C)
#   scripts/fuzz.sh SECONDS   a bounded run as a CTest test, for `make test`
# New inputs collect in the build folder; a finding is written to
# build-fuzz/artifacts/ and makes the run fail. Replay one with
#   build-fuzz/backlash_fuzzer build-fuzz/artifacts/crash-...
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=${FUZZ_BUILD_DIR:-build-fuzz}
seconds=${1:-}

cmake -S fuzz -B "$build_dir" -G Ninja -DCMAKE_CXX_COMPILER=clang++ \
    -DSKARVEL_FUZZ_SECONDS="${seconds:-60}" >/dev/null
cmake --build "$build_dir" -j "${JOBS:-$(nproc)}"

if [[ -n "$seconds" ]]; then
    ctest --test-dir "$build_dir" --output-on-failure
    grep -h 'stat::' "$build_dir/Testing/Temporary/LastTest.log" || true
else
    exec "$build_dir/backlash_fuzzer" -timeout=10 -max_len=8192 -print_final_stats=1 \
        -artifact_prefix="$build_dir/artifacts/" "$build_dir/corpus" fuzz/corpus
fi
