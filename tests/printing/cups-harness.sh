#!/usr/bin/env bash
# A private CUPS scheduler with PDF printers, one of them its default, for the
# tests that print for real. It never touches the system's scheduler: its own
# configuration, spool and socket live in a temporary directory.
#
#   cups-harness.sh start STATE_DIR [SETTING...]
#                                     start it, and once its printers are set
#                                     up, start it again with each SETTING as a
#                                     line of its cupsd.conf (such as
#                                     "PreserveJobHistory No"); STATE_DIR/server
#                                     then holds the
#                                     value for CUPS_SERVER, STATE_DIR/output the
#                                     directory the printouts land in, and
#                                     STATE_DIR/first-job the first job number.
#                                     The printers' names are in
#                                     STATE_DIR/printer, the default,
#                                     STATE_DIR/other-printer, a second one,
#                                     STATE_DIR/stopped-printer, whose queue is
#                                     stopped but takes jobs,
#                                     STATE_DIR/holding-printer, which holds
#                                     every job until it is released, and
#                                     STATE_DIR/landscape-printer, which turns
#                                     pages to landscape unless told otherwise,
#                                     and STATE_DIR/two-up-printer,
#                                     mirror-printer, even-pages-printer and
#                                     three-copies-printer, whose defaults put
#                                     two pages on a sheet, mirror them, print
#                                     only even pages, or three copies, and
#                                     STATE_DIR/cover-pages-printer, which
#                                     puts a cover page before every job;
#                                     STATE_DIR/root/spool/d<job>-001 keeps
#                                     each job's document as it was sent, and
#                                     STATE_DIR/root/log/access_log says what
#                                     each request was.
#                                     Where it cannot run, STATE_DIR/skip says why.
#   cups-harness.sh restart STATE_DIR stop it as the system stops it (SIGTERM)
#                                     and start it again on the same state,
#                                     printers, jobs and socket.
#   cups-harness.sh stop STATE_DIR    stop it by its process id and remove what
#                                     it left behind, printouts included.
set -euo pipefail

readonly queue=SkarvelTestPDF
readonly other_queue=SkarvelOtherPDF
readonly stopped_queue=SkarvelStoppedPDF
readonly holding_queue=SkarvelHoldingPDF
readonly landscape_queue=SkarvelLandscapePDF
readonly cover_pages_queue=SkarvelCoverPagesPDF
# The queues whose defaults change the page, by the state file naming each:
# a job that leaves these settings out gets the queue's.
readonly -A defaults_queues=(
  [two-up-printer]="SkarvelTwoUpPDF number-up-default=2"
  [mirror-printer]="SkarvelMirrorPDF mirror-default=true"
  [even-pages-printer]="SkarvelEvenPagesPDF page-set-default=even"
  [three-copies-printer]="SkarvelThreeCopiesPDF copies-default=3"
)
readonly ppd=/usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd
readonly backend=/usr/lib/cups/backend/cups-pdf
# Job numbers this scheduler may hand out, from its first one on.
readonly job_span=1000

die() {
  echo "cups-harness: $*" >&2
  exit 1
}

skip() {
  echo "$*" >"$state/skip"
  echo "cups-harness: skipped: $*"
  exit 0
}

write_config() {
  local root=$1
  cat >"$root/cups-files.conf" <<EOF
# cupsd refuses to run its filters as root: they run as lp, and every
# directory they use must be theirs to write.
User lp
Group lp
SystemGroup root
ServerRoot $root
RequestRoot $root/spool
TempDir $root/tmp
CacheDir $root/cache
StateDir $root/state
ServerBin /usr/lib/cups
DataDir /usr/share/cups
DocumentRoot /usr/share/cups/doc-root
AccessLog $root/log/access_log
ErrorLog $root/log/error_log
PageLog $root/log/page_log
FileDevice No
EOF
  cat >"$root/cupsd.conf" <<EOF
LogLevel info
Listen $root/cups.sock
Browsing No
WebInterface No
DefaultAuthType None
IdleExitTimeout 0
# Each job keeps the document as the program sent it, for the tests to read.
PreserveJobFiles Yes
# Only this directory's socket reaches the scheduler: everyone who can reach
# it may do anything.
<Location />
  Order allow,deny
  Allow all
</Location>
<Policy default>
  JobPrivateAccess all
  JobPrivateValues none
  SubscriptionPrivateAccess all
  SubscriptionPrivateValues none
  <Limit All>
    Order allow,deny
    Allow all
  </Limit>
</Policy>
EOF
}

wait_until_running() {
  local socket=$1 pid=$2
  for _ in $(seq 1 100); do
    kill -0 "$pid" 2>/dev/null || return 1
    if lpstat -h "$socket" -r 2>/dev/null | grep -q 'is running'; then
      return 0
    fi
    sleep 0.1
  done
  return 1
}

start() {
  rm -rf "$state"
  mkdir -p "$state"

  if [[ $(id -u) -ne 0 ]]; then
    skip "printing for real needs root here: the cups-pdf backend runs only as root, and so must the scheduler that starts it"
  fi
  for tool in /usr/sbin/cupsd lpadmin cupsaccept lpstat pdftoppm pdfinfo gs; do
    command -v "$tool" >/dev/null || die "$tool is missing (make deps installs it)"
  done
  [[ -f $ppd ]] || die "$ppd is missing (package printer-driver-cups-pdf)"
  [[ -x $backend ]] || die "$backend is missing (package printer-driver-cups-pdf)"

  # The socket path must stay short, so not under the build directory.
  local root
  root=$(mktemp -d "${TMPDIR:-/tmp}/skarvel-cups.XXXXXX")
  echo "$root" >"$state/root"
  chmod 755 "$root"
  mkdir -p "$root"/{spool,tmp,cache,state,log,ppd}
  chgrp lp "$root/tmp"
  chmod 1770 "$root/tmp"

  # cups-pdf writes into the job owner's home directory, which other runs of
  # this harness share: a first job number of its own keeps every printout's
  # name apart from theirs. The cache must be newer than the spool directory,
  # or cupsd rebuilds it from the (empty) spool and starts at job 1.
  local first_job=$(((((RANDOM << 15) | RANDOM) % 100000 + 1) * job_span))
  printf 'NextJobId %d\n' "$first_job" >"$root/cache/job.cache"
  touch -d '+1 minute' "$root/cache/job.cache"
  echo "$first_job" >"$state/first-job"

  write_config "$root"
  /usr/sbin/cupsd -t -c "$root/cupsd.conf" -s "$root/cups-files.conf" >/dev/null ||
    die "cupsd rejects the configuration in $root"

  # Its own session, and no inherited output: ctest waits for the test's
  # output to close, and the scheduler outlives this script.
  setsid /usr/sbin/cupsd -f -c "$root/cupsd.conf" -s "$root/cups-files.conf" \
    </dev/null >"$root/log/cupsd.out" 2>&1 &
  local pid=$!
  echo "$pid" >"$state/pid"

  local socket=$root/cups.sock
  if ! wait_until_running "$socket" "$pid"; then
    cat "$root/log/cupsd.out" "$root/log/error_log" 2>/dev/null >&2 || true
    die "the scheduler did not come up"
  fi

  # A PDF printer that prints, with the given options. Label=1: each
  # printout's file name starts with its job number.
  add_printer() { # NAME [OPTION...]
    local name=$1 said
    shift
    said=$(lpadmin -h "$socket" -p "$name" -E -v cups-pdf:/ -P "$ppd" -o Label=1 "$@" 2>&1) ||
      die "lpadmin could not add the PDF printer $name: $said"
  }
  local said
  add_printer "$queue"
  said=$(lpadmin -h "$socket" -d "$queue" 2>&1) ||
    die "lpadmin could not make the PDF printer the default: $said"

  add_printer "$other_queue"
  # Added without -E it stays stopped; accepting, it keeps every job it is
  # sent until someone starts the queue.
  said=$(lpadmin -h "$socket" -p "$stopped_queue" -v cups-pdf:/ -P "$ppd" 2>&1) ||
    die "lpadmin could not add the stopped printer: $said"
  said=$(cupsaccept -h "$socket" "$stopped_queue" 2>&1) ||
    die "cupsaccept could not open the stopped printer to jobs: $said"
  add_printer "$holding_queue" -o job-hold-until-default=indefinite
  add_printer "$landscape_queue" -o orientation-requested-default=4
  add_printer "$cover_pages_queue" -o job-sheets-default=standard,none
  echo "$cover_pages_queue" >"$state/cover-pages-printer"
  local named name option
  for named in "${!defaults_queues[@]}"; do
    read -r name option <<<"${defaults_queues[$named]}"
    add_printer "$name" -o "$option"
    echo "$name" >"$state/$named"
  done

  local home
  home=$(getent passwd "$(id -un)" | cut -d: -f6)
  [[ -n $home ]] || die "no home directory for $(id -un)"
  if [[ ! -d $home/PDF ]]; then
    touch "$state/created-output"
  fi
  echo "$home/PDF" >"$state/output"
  echo "$socket" >"$state/server"
  echo "$queue" >"$state/printer"
  echo "$other_queue" >"$state/other-printer"
  echo "$stopped_queue" >"$state/stopped-printer"
  echo "$holding_queue" >"$state/holding-printer"
  echo "$landscape_queue" >"$state/landscape-printer"
  # Settings that would stand in the way of setting the printers up (such
  # as a largest request smaller than a PPD) come after.
  if (($# > 0)); then
    printf '%s\n' "$@" >>"$root/cupsd.conf"
    restart
    pid=$(<"$state/pid")
  fi
  echo "cups-harness: scheduler $pid on $socket, default printer $queue, printouts in $home/PDF"
}

# Ends the scheduler this harness started, and only it: its command line names
# its own configuration, so a recycled process id is left alone.
end_scheduler() {
  local root=$1 pid=$2
  if [[ -n $pid && -n $root ]] && tr '\0' ' ' <"/proc/$pid/cmdline" 2>/dev/null |
    grep -qF -- "$root/cupsd.conf"; then
    kill -TERM "$pid" 2>/dev/null || true
    for _ in $(seq 1 500); do
      kill -0 "$pid" 2>/dev/null || return 0
      sleep 0.01
    done
    kill -KILL "$pid" 2>/dev/null || true
  fi
}

restart() {
  [[ -f $state/root && -f $state/pid ]] || die "no scheduler in $state to restart"
  local root pid
  root=$(<"$state/root")
  pid=$(<"$state/pid")
  end_scheduler "$root" "$pid"
  # Stopped already, it may still be removing its socket: the new one must
  # not start before the old one has ended (or is only left to be reaped).
  for _ in $(seq 1 500); do
    if [[ ! -e /proc/$pid ]] || grep -q '^State:[[:space:]]*Z' "/proc/$pid/status" 2>/dev/null; then
      break
    fi
    sleep 0.01
  done
  setsid /usr/sbin/cupsd -f -c "$root/cupsd.conf" -s "$root/cups-files.conf" \
    </dev/null >>"$root/log/cupsd.out" 2>&1 &
  pid=$!
  echo "$pid" >"$state/pid"
  wait_until_running "$root/cups.sock" "$pid" || die "the scheduler did not come up again"
}

stop() {
  [[ -d $state ]] || return 0
  local root="" pid=""
  [[ -f $state/root ]] && root=$(<"$state/root")
  [[ -f $state/pid ]] && pid=$(<"$state/pid")

  end_scheduler "$root" "$pid"

  if [[ -f $state/output && -f $state/first-job ]]; then
    local output first_job
    output=$(<"$state/output")
    first_job=$(<"$state/first-job")
    local file job
    for file in "$output"/job_*-*; do
      job=${file##*/job_}
      job=${job%%-*}
      if [[ $job =~ ^[0-9]+$ ]] && ((job >= first_job && job < first_job + job_span)); then
        rm -f -- "$file"
      fi
    done
    if [[ -f $state/created-output ]]; then
      rmdir "$output" 2>/dev/null || true
    fi
  fi
  if [[ -n $root && $(basename "$root") == skarvel-cups.* ]]; then
    rm -rf "$root"
  fi
  rm -rf "$state"
}

[[ $# -ge 2 ]] || die "usage: $0 start|restart|stop STATE_DIR [SETTING...]"
command=$1
state=$2
shift 2
case $command in
start) start "$@" ;;
restart) restart ;;
stop) stop ;;
*) die "usage: $0 start|restart|stop STATE_DIR" ;;
esac
