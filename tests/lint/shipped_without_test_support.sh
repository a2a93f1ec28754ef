#!/bin/sh
# Fails when a shipped binary has the test-support library in it, by either
# road: the library among what the binary's target links, directly or through
# another library; or code of the library in the binary, however it got
# there (a source file of tests/ added to a shipped target, say).
#
# Usage: shipped_without_test_support.sh BINARY TEST_SUPPORT_ARCHIVE LINKED_TARGET...
set -eu
binary=$1
archive=$2
shift 2

for linked in "$@"; do
  if [ "$linked" = skarvel_test_support ]; then
    echo "FAIL: $(basename "$binary") links skarvel_test_support; it links: $*" >&2
    exit 1
  fi
done

# The functions and data that the library defines for good (not the inline
# and template code that any user of the same headers also holds).
defined() { nm --defined-only "$1" | awk 'NF == 3 && $2 ~ /^[TDBR]$/ { print $3 }' | sort -u; }
defined "$archive" >"${TMPDIR:-/tmp}/test-support.$$"
trap 'rm -f "${TMPDIR:-/tmp}/test-support.$$"' EXIT
if [ ! -s "${TMPDIR:-/tmp}/test-support.$$" ]; then
  echo "FAIL: no symbols read from $archive: the check would see nothing" >&2
  exit 1
fi
shared=$(defined "$binary" | comm -12 - "${TMPDIR:-/tmp}/test-support.$$")
if [ -n "$shared" ]; then
  echo "FAIL: $(basename "$binary") holds code of the test-support library:" >&2
  echo "$shared" | c++filt >&2
  exit 1
fi
echo "$(basename "$binary") neither links the test-support library nor holds any of its" \
  "$(wc -l <"${TMPDIR:-/tmp}/test-support.$$") symbols"
