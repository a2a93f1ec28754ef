#!/usr/bin/env bash
# Fails when any of the project's C++ files is not laid out as clang-format
# lays it out; `make format` lays them out.
#
# Usage: clang_format.sh CLANG_FORMAT SOURCE_DIR
set -euo pipefail
clang_format=$1
source_dir=$2
# shellcheck source=tests/lint/project_sources.sh
source "$(dirname "${BASH_SOURCE[0]}")/project_sources.sh"

mapfile -t files < <(project_sources "$source_dir")
[[ ${#files[@]} -gt 0 ]] || { echo "FAIL: no C++ files found in $source_dir" >&2; exit 1; }
cd "$source_dir"
"$clang_format" --dry-run --Werror "${files[@]}"
echo "${#files[@]} files as clang-format lays them out"
