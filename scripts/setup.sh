#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Installs, on Debian 12 as root, the packages formkeeper needs to build, test
# and run, and generates the locales the Windows tests run under – only what
# is missing, so a ready machine is left alone.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config
  desktop-file-utils appstream file lintian
  qt6-base-dev libgl-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  # The API reference (the target docs).
  doxygen
  clang-14 libclang-rt-14-dev
  xvfb xauth x11-utils fonts-wqy-microhei fonts-dejavu-core
  xdotool python3 python3-xlib imagemagick
  # The ABI check of the shared libraries (scripts/check-abi.sh): abidw, abidiff.
  abigail-tools
  # The Windows build: the mingw-w64 cross compiler (its headers and runtime
  # come with it), GoogleTest's sources to build with it, and wine to run the
  # cross-built tests in the locales below.
  g++-mingw-w64-x86-64-posix googletest wine64 locales
)

# Wine takes the ANSI code page from the locale only when that locale is
# installed: zh_TW.UTF-8 gives code page 950, en_US.UTF-8 gives 1252.
locales=(zh_TW en_US)

need_root() {
  if [[ $(id -u) -ne 0 ]]; then
    echo "setup: $1 needs root" >&2
    exit 1
  fi
}

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if ((${#missing[@]} > 0)); then
  echo "setup: installing ${missing[*]}"
  need_root "installing ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

for l in "${locales[@]}"; do
  if ! locale -a | grep -qx "$l.utf8"; then
    echo "setup: generating the locale $l.UTF-8"
    need_root "generating the locale $l.UTF-8"
    localedef -i "$l" -f UTF-8 "$l.UTF-8"
  fi
done

# A Western legacy locale, whose code page lacks most characters: the tests
# of values written in a code page that cannot hold them run under it.
if ! locale -a | grep -qx 'de_DE.iso88591'; then
  echo "setup: generating the locale de_DE.ISO-8859-1"
  need_root "generating the locale de_DE.ISO-8859-1"
  localedef -i de_DE -f ISO-8859-1 de_DE.ISO-8859-1
fi
