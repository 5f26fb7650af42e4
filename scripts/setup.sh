#!/usr/bin/env bash
# Installs what Postlet needs to build, run and test, from Debian's packages. As root it installs
# them with apt-get; otherwise it prints the exact command and fails when something is missing.
set -euo pipefail

PACKAGES=(
  build-essential cmake ninja-build pkg-config clang lld libclang-rt-14-dev
  libgtest-dev libgmock-dev libbenchmark-dev mailutils
  libfreetype-dev libfontconfig-dev libpng-dev fonts-liberation
  libsdl2-dev xvfb xauth libx11-dev libxtst-dev
  openbox xterm x11-utils x11-apps xdotool xserver-xephyr
  libcrypt-dev
  dovecot-core dovecot-pop3d dovecot-imapd
  libssl-dev openssl
  strace
  libdbus-1-dev dbus-daemon python3-dbus python3-gi trayer
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

if [ "$(id -u)" -eq 0 ]; then
  echo "setup: installing ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq || echo "setup: apt-get update failed; trying the install with the cached lists"
  apt-get install -y -qq --no-install-recommends "${missing[@]}"
else
  echo "setup: these Debian packages are missing; install them with:" >&2
  echo "  sudo apt-get install -y ${missing[*]}" >&2
  exit 1
fi
