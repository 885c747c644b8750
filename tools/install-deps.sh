#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, only those that are missing.
# Usage: tools/install-deps.sh [windows]   (windows: what make windows and make test-windows
# need besides: the mingw-w64 cross compilers, Wine with its 32-bit part, the X server, window
# manager and tools that drive the window program under Wine, the installer compiler and the
# signing tool; fleet: what make test-fleet needs besides: Ansible and the ssh server it reaches
# the test's hosts through)
set -euo pipefail
SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO=sudo
installed() { dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q 'install ok installed'; }
packages=(cmake ninja-build g++ make libgtest-dev qt6-base-dev nlohmann-json3-dev libcli11-dev
          dpkg-dev   # the package's dependencies (make package)
          help2man)  # the manual pages, from the programs' own help
if [ "${1:-}" = windows ]; then
  # The posix thread model of the cross compilers: std::thread and std::mutex for GoogleTest.
  packages=(cmake ninja-build libgtest-dev nlohmann-json3-dev libcli11-dev
            g++-mingw-w64-x86-64-posix g++-mingw-w64-i686-posix wine wine64
            xvfb openbox xdotool x11-utils
            imagemagick  # the screenshot of a failed window scenario
            nsis         # make windows-installer
            osslsigncode openssl)  # signed upgrade executables and their test certificate
fi
if [ "${1:-}" = fleet ]; then
  packages=(ansible-core ansible-lint openssh-server openssh-client python3)
  # The test starts its own sshd on the loopback; the package must not start one on port 22.
  if ! installed openssh-server && [ ! -e /usr/sbin/policy-rc.d ]; then
    printf '#!/bin/sh\nexit 101\n' | $SUDO tee /usr/sbin/policy-rc.d >/dev/null
    $SUDO chmod +x /usr/sbin/policy-rc.d
    trap '$SUDO rm -f /usr/sbin/policy-rc.d' EXIT
  fi
fi
apt_get() {  # waits for another apt run on the machine rather than failing on its lock
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get -o DPkg::Lock::Timeout=600 "$@"
}
apt_update() {  # the package lists' lock has no time-out of its own: tried again for 10 min
  local _
  for _ in $(seq 60); do
    apt_get update -qq 2>"${TMPDIR:-/tmp}/zefra-apt-update.err" && return 0
    grep -q 'Could not get lock' "${TMPDIR:-/tmp}/zefra-apt-update.err" || break
    sleep 10
  done
  cat "${TMPDIR:-/tmp}/zefra-apt-update.err" >&2
  return 1
}
missing=()
for p in "${packages[@]}"; do
  installed "$p" || missing+=("$p")
done
if [ ${#missing[@]} -ne 0 ]; then
  echo "Installing: ${missing[*]}"
  apt_update
  apt_get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

# Wine's 32-bit part, for the 32-bit programs: Debian's i386 architecture beside this one. Only
# where the kernel runs 32-bit programs: elsewhere the wine command, which prefers the 32-bit
# loader once it is there, would run no program at all. A machine without it still tests the
# 64-bit programs (test-under-wine.sh says so).
runs_32bit_programs() {  # a 93-byte i386 program that only exits with 0
  local probe
  probe=$(mktemp "${TMPDIR:-/tmp}/zefra-i386.XXXXXX") || return 1
  printf '\177ELF\1\1\1\0\0\0\0\0\0\0\0\0\2\0\3\0\1\0\0\0\124\200\4\10\64\0\0\0'\
'\0\0\0\0\0\0\0\0\64\0\40\0\1\0\0\0\0\0\0\0\1\0\0\0\0\0\0\0\0\200\4\10\0\200\4\10'\
'\135\0\0\0\135\0\0\0\5\0\0\0\0\20\0\0\61\333\270\1\0\0\0\315\200' >"$probe"
  chmod +x "$probe"
  local ok=1
  "$probe" 2>/dev/null && ok=0
  rm -f "$probe"
  return $ok
}
if [ "${1:-}" = windows ] && ! installed wine32:i386; then
  if ! runs_32bit_programs; then
    echo "install-deps: this machine's kernel runs no 32-bit programs: Wine's 32-bit part" \
         "is not installed, and the 32-bit programs will not be tested" >&2
  else
    echo "Installing: wine32:i386 (Wine's 32-bit part)"
    if ! { dpkg --print-foreign-architectures | grep -qx i386 || $SUDO dpkg --add-architecture i386; } ||
       ! apt_update ||
       ! apt_get install -y -qq --no-install-recommends wine32:i386 >/dev/null; then
      echo "install-deps: Wine's 32-bit part (wine32:i386) could not be installed;" \
           "the 32-bit programs will not be tested" >&2
    fi
  fi
fi
exit 0
