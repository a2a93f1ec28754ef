#!/usr/bin/env bash
# Runs a command whose host name lookups go to one name server on a loopback
# address, with the longest waits the resolver allows (30 s, 5 tries): in a
# private mount namespace, /etc/resolv.conf is replaced for that command
# alone. The command finds the address in SKARVEL_SILENT_NAME_SERVER.
# Exits 77 (skipped) where no private mount namespace can be had.
#
#   private-resolver.sh NAME_SERVER_ADDRESS COMMAND [ARGS...]
set -euo pipefail
[[ $# -ge 2 ]] || { echo "usage: $0 NAME_SERVER_ADDRESS COMMAND [ARGS...]" >&2; exit 2; }
name_server=$1
shift

if ! unshare --mount true 2>/dev/null; then
  echo "private-resolver: skipped: no private mount namespace here (needs root)"
  exit 77
fi

conf=$(mktemp "${TMPDIR:-/tmp}/skarvel-resolv.XXXXXX")
trap 'rm -f "$conf"' EXIT
printf 'nameserver %s\noptions timeout:30 attempts:5\n' "$name_server" >"$conf"
chmod 644 "$conf"

export SKARVEL_SILENT_NAME_SERVER=$name_server
# shellcheck disable=SC2016 # expanded by the inner shell
unshare --mount -- bash -c 'mount --bind "$1" /etc/resolv.conf && shift && exec "$@"' \
  private-resolver "$conf" "$@"
