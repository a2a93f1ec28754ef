# shellcheck shell=bash
# Installs those of the given Debian packages that are not installed yet, and
# nothing when all are: the set-up scripts may run on every build.
#   install_missing_packages PACKAGE...
# As root directly, otherwise through sudo. Another apt run on the machine
# (an unattended upgrade) is waited for, not failed on.

# The command prefix that runs a command as root.
as_root=()
if [[ $(id -u) -ne 0 ]]; then
  as_root=(sudo)
fi

install_missing_packages() {
  local missing=() p
  for p in "$@"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
      missing+=("$p")
    fi
  done
  ((${#missing[@]} > 0)) || return 0
  echo "Installing: ${missing[*]}" >&2
  local wait_for_lock=(-o DPkg::Lock::Timeout=1800)
  DEBIAN_FRONTEND=noninteractive "${as_root[@]}" apt-get "${wait_for_lock[@]}" update -q >&2
  DEBIAN_FRONTEND=noninteractive "${as_root[@]}" apt-get "${wait_for_lock[@]}" install -y -q \
    --no-install-recommends "${missing[@]}" >&2
}
