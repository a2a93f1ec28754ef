#!/usr/bin/env bash
# Builds the calculation's libFuzzer target with clang (the `fuzz` presets,
# in build-fuzz/) and runs it.
#   scripts/fuzz.sh           fuzzes until stopped (Ctrl+C)
#   scripts/fuzz.sh SECONDS   a bounded run as a CTest test, for `make test`
# New inputs collect in the build folder; a finding is written to
# build-fuzz/fuzz/artifacts/ and makes the run fail. Replay one with
#   build-fuzz/fuzz/backlash_fuzzer build-fuzz/fuzz/artifacts/crash-...
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=build-fuzz
seconds=${1:-}

cmake --preset fuzz -DSKARVEL_FUZZ_SECONDS="${seconds:-60}" >/dev/null
cmake --build --preset fuzz -j "${JOBS:-$(nproc)}"

if [[ -n "$seconds" ]]; then
    ctest --preset fuzz
    grep -h 'stat::' "$build_dir/Testing/Temporary/LastTest.log" || true
else
    fuzzer_dir=$build_dir/fuzz
    exec "$fuzzer_dir/backlash_fuzzer" -timeout=10 -max_len=8192 -print_final_stats=1 \
        -artifact_prefix="$fuzzer_dir/artifacts/" "$fuzzer_dir/corpus" fuzz/corpus
fi
