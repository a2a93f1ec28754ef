#!/usr/bin/env bash
# Builds the calculation's libFuzzer targets with clang (the `fuzz` presets,
# in build-fuzz/) and runs them: the fast fuzzer, in which only the
# calculation is instrumented, then the inputs it kept once more under
# AddressSanitizer and UBSan.
#   scripts/fuzz.sh           a campaign of RUNS executions (10^8 unless set)
#   scripts/fuzz.sh SECONDS   a bounded run as CTest tests, for `make test`
# New inputs collect in the build folder; a finding is written to
# build-fuzz/fuzz/artifacts/ and makes the run fail. Replay one with
#   build-fuzz/fuzz/backlash_fuzzer_sanitized build-fuzz/fuzz/artifacts/crash-...
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=build-fuzz
seconds=${1:-}
runs=${RUNS:-100000000}
max_len=256
# libFuzzer names the functions in its coverage report through llvm-symbolizer,
# which sits beside clang.
PATH=$PATH:$(dirname "$(readlink -f "$(command -v clang++)")")

cmake --preset fuzz -DSKARVEL_FUZZ_SECONDS="${seconds:-60}" -DSKARVEL_FUZZ_MAX_LEN=$max_len >/dev/null
cmake --build --preset fuzz -j "${JOBS:-$(nproc)}"

if [[ -n "$seconds" ]]; then
    ctest --preset fuzz
    grep -h 'stat::' "$build_dir/Testing/Temporary/LastTest.log" || true
else
    fuzzer_dir=$build_dir/fuzz
    # The coverage report at the end names the calculation's functions and
    # their edges: only the calculation is instrumented.
    "$fuzzer_dir/backlash_fuzzer" -runs="$runs" -timeout=10 -max_len=$max_len \
        -print_final_stats=1 -print_coverage=1 -artifact_prefix="$fuzzer_dir/artifacts/" \
        "$fuzzer_dir/corpus" fuzz/corpus
    "$fuzzer_dir/backlash_fuzzer_sanitized" -runs=0 -timeout=10 -max_len=$max_len \
        -print_final_stats=1 -artifact_prefix="$fuzzer_dir/artifacts/" \
        "$fuzzer_dir/corpus" fuzz/corpus
fi
