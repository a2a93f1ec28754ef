#!/usr/bin/env bash
# Compiles a caller that drops the fault of every printer step and passes only
# when the compiler warns about each of them: a step whose fault can be
# dropped unnoticed lets a print go on after a fault. Each warning is followed
# by the line it is about, which names the step.
#
#   dropped-step-faults.sh COMPILER [ARGS...]
set -uo pipefail
said=$("$@" 2>&1)
for step in PrintEmptyLine SetFontName SetFontSize SetFontBold PrintWindowImage EndDocument; do
  if ! grep -A1 "warning: ignoring return value of .*nodiscard" <<<"$said" | grep -q "\.$step("; then
    printf '%s\n' "$said"
    echo "dropped-step-faults: the fault of $step is dropped without a warning"
    exit 1
  fi
done
echo "dropped-step-faults: every step's dropped fault is warned about"
