#!/usr/bin/env bash
# Fails on any clang-tidy finding (.clang-tidy names the checks) in the
# project's C++ files that this build compiles, headers included through
# them.
#
# Usage: clang_tidy.sh CLANG_TIDY SOURCE_DIR BUILD_DIR
set -euo pipefail
clang_tidy=$1
source_dir=$(cd "$2" && pwd)
build_dir=$(cd "$3" && pwd)
# shellcheck source=tests/lint/project_sources.sh
source "$(dirname "${BASH_SOURCE[0]}")/project_sources.sh"

# The project's sources that the compilation database holds: the generated
# ones (moc, uic, resources) are Qt's, and bench/ and fuzz/ are built apart.
mapfile -t files < <(
  project_sources "$source_dir" | grep '\.cpp$' |
    python3 -c '
import json, sys
compiled = {e["file"] for e in json.load(open(sys.argv[1]))}
for line in sys.stdin:
    path = sys.argv[2] + "/" + line.strip()
    if path in compiled:
        print(path)
' "$build_dir/compile_commands.json" "$source_dir")
[[ ${#files[@]} -gt 0 ]] || { echo "FAIL: none of the sources is in $build_dir/compile_commands.json" >&2; exit 1; }

log=$(mktemp)
trap 'rm -f "$log"' EXIT
if ! printf '%s\0' "${files[@]}" |
  xargs -0 -n 4 -P "${JOBS:-$(nproc)}" "$clang_tidy" -p "$build_dir" --quiet --warnings-as-errors='*' \
    >"$log" 2>&1; then
  grep -v -E '^[0-9]+ warnings? (and [0-9]+ errors? )?generated\.$' "$log" >&2
  echo "FAIL: clang-tidy has findings" >&2
  exit 1
fi
echo "${#files[@]} files quiet under clang-tidy"
