#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, only those that are missing.
# Usage: tools/install-deps.sh [windows]   (windows: what make windows and make test-windows
# need besides: the mingw-w64 cross compilers, Wine, and the X server, window manager and tools
# that drive the window program under Wine; fleet: what make test-fleet needs besides: Ansible
# and the ssh server it reaches the test's hosts through)
set -euo pipefail
packages=(cmake ninja-build g++ make libgtest-dev qt6-base-dev nlohmann-json3-dev libcli11-dev
          dpkg-dev   # the package's dependencies (make package)
          help2man)  # the manual pages, from the programs' own help
if [ "${1:-}" = windows ]; then
  # The posix thread model of the cross compilers: std::thread and std::mutex for GoogleTest.
  packages=(cmake ninja-build libgtest-dev nlohmann-json3-dev libcli11-dev
            g++-mingw-w64-x86-64-posix g++-mingw-w64-i686-posix wine wine64
            xvfb openbox xdotool x11-utils
            imagemagick)  # the screenshot of a failed window scenario
fi
if [ "${1:-}" = fleet ]; then
  packages=(ansible-core ansible-lint openssh-server openssh-client python3)
fi
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
echo "Installing: ${missing[*]}"
SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO=sudo
$SUDO apt-get update -qq
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
