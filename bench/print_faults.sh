#!/usr/bin/env bash
# Print-fault figures (run by hand, not a test). For each case of the
# printing fault tests, run RUNS times: how many presses ended in a printout
# (a job the server has whole and keeps), in the printer-error message, in
# both or in neither, and the longest time from the press to the message or
# to the end of the print. The cases that run into the deadline run with the
# tests' short deadline (1.5 s) but those marked "real deadline" (8 s).
# Then, against a private scheduler of its own, the cases where the scheduler
# loses the connection after it has the document, or stops as the release
# reaches it, and the time from the press to the end of the print and to the
# finished printout.
#
#   bench/print_faults.sh [BUILD_DIR] [RUNS]   (default build/, already built; 10)
#
# The scheduler's cases run SCHEDULER_RUNS times (default 2: each run has 5
# presses behind the proxy and 12 restarts), the printout PRINTOUT_RUNS times
# (default 5, two prints each).
#
# Prints a table a line a case:
#
#   <case>  <printout> <message> <both> <neither>  <longest ms>
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
runs=${2:-10}
tests=$build/printing-tests
fault_test=$tests/help_printing_fault_test
scheduler_test=$tests/help_printing_scheduler_fault_test
real_test=$tests/help_printing_real_test
for test in "$fault_test" "$scheduler_test" "$real_test"; do
  [[ -x $test ]] || { echo "print_faults: build $test first" >&2; exit 2; }
done
export QT_QPA_PLATFORM=offscreen

scratch=$(mktemp -d)
cups_state=$scratch/cups
harness=$root/tests/printing/cups-harness.sh
trap 'bash "$harness" stop "$cups_state" >/dev/null 2>&1 || true; rm -rf "$scratch"' EXIT

# "<case>\t<outcome>\t<ms>" from a test's output.
outcomes() {
  sed -n 's/^QINFO  : [A-Za-z]*::\([A-Za-z]*\)(\(.*\)) outcome: \([a-z]*\) after \([0-9]*\) ms$/\1 \2\t\3\t\4/p'
}

for ((run = 1; run <= runs; run++)); do
  "$fault_test" 2>&1 | outcomes || true
  "$root/tests/printing/private-resolver.sh" 127.53.0.1 "$fault_test" \
    nameServerThatNeverAnswersShowsTheErrorBox 2>&1 | outcomes || true
done >"$scratch/fault-outcomes"

bash "$harness" start "$cups_state" >/dev/null
if [[ -f $cups_state/skip ]]; then
  echo "print_faults: no private scheduler: $(<"$cups_state/skip")" >&2
else
  export SKARVEL_CUPS_STATE=$cups_state SKARVEL_CUPS_HARNESS=$harness
  for ((run = 1; run <= ${SCHEDULER_RUNS:-2}; run++)); do
    "$scheduler_test" 2>&1 | outcomes || true
  done >>"$scratch/fault-outcomes"
  for ((run = 1; run <= ${PRINTOUT_RUNS:-5}; run++)); do
    "$real_test" printsTheWindowAsItShows 2>&1 |
      sed -n 's/.*print ended after \([0-9]*\) ms, printout after \([0-9]*\) ms$/\1\t\2/p' || true
  done >"$scratch/printout-times"
fi

echo "case	printout	message	both	neither	longest ms"
awk -F'\t' '{ count[$1 "\t" $2]++; if (!($1 in seen)) { seen[$1] = 1; order[n++] = $1 }
             if ($3 > longest[$1]) longest[$1] = $3 }
     END { for (i = 0; i < n; i++) { c = order[i]
             printf "%s\t%d\t%d\t%d\t%d\t%d\n", c, count[c "\tprintout"], count[c "\tmessage"],
                    count[c "\tboth"], count[c "\tneither"], longest[c] } }' "$scratch/fault-outcomes"

if [[ -s $scratch/printout-times ]]; then
  echo
  echo "press to	median ms	min ms	max ms	prints"
  for column in 1 2; do
    name=$([[ $column == 1 ]] && echo "end of print" || echo "finished printout")
    cut -f"$column" "$scratch/printout-times" | sort -n |
      awk -v name="$name" '{ v[NR] = $1 } END { printf "%s\t%d\t%d\t%d\t%d\n", name, v[int((NR + 1) / 2)], v[1], v[NR], NR }'
  done
fi
