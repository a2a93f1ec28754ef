#!/usr/bin/env bash
# Every shell script of the project passes shellcheck, following the files
# it sources: those named *.sh and those whose first line starts a shell.
#
#   tests/lint/shellcheck.sh SHELLCHECK SOURCE_DIR
set -euo pipefail
shellcheck=$1
cd "$2"

scripts=()
while IFS= read -r -d '' file; do
  if [[ $file == *.sh ]] || head -n1 "$file" | grep -qE '^#!.*\b(ba|da)?sh\b'; then
    scripts+=("$file")
  fi
done < <(git ls-files -z 2>/dev/null || find . -path './build*' -prune -o -type f -print0)

echo "shellcheck: ${#scripts[@]} scripts"
"$shellcheck" --external-sources "${scripts[@]}"
