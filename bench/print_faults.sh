#!/usr/bin/env bash
# Print-fault timings (run by hand, not a test): for each fault server of the
# printing fault tests, the time from the press of print to the printer-error
# message, or to the end of the print where the server has taken the job.
# The cases that run into the deadline run with the tests' short deadline
# (1.5 s) but one, which keeps the program's 8 s. Prints one line a case:
#
#   <case>  <message|print ended>  <milliseconds>
#
#   bench/print_faults.sh [BUILD_DIR]     (default build/, already built)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
test=$build/printing-tests/help_printing_fault_test
[[ -x $test ]] || { echo "print_faults: build $test first" >&2; exit 2; }

timings() {
  sed -n 's/^QINFO  : HelpPrintingFaultTest::[A-Za-z]*(\(..*\)) \(message\|print ended\) after \([0-9]*\) ms$/\1\t\2\t\3/p;
          s/^QINFO  : HelpPrintingFaultTest::\([A-Za-z]*\)() \(message\|print ended\) after \([0-9]*\) ms$/\1\t\2\t\3/p'
}

QT_QPA_PLATFORM=offscreen "$test" 2>&1 | timings
QT_QPA_PLATFORM=offscreen "$root/tests/printing/private-resolver.sh" 127.53.0.1 "$test" \
  nameServerThatNeverAnswersShowsTheErrorBox 2>&1 | timings || true
