#!/usr/bin/env bash
# Installs, on Debian 12 as root, the packages formkeeper needs to build, test
# and run – only those that are missing, so a ready machine is left alone.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config
  desktop-file-utils appstream file
  qt6-base-dev libgl-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  clang-14 libclang-rt-14-dev
  xvfb xauth x11-utils fonts-wqy-microhei fonts-dejavu-core
  xdotool python3 python3-xlib imagemagick
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if ((${#missing[@]} == 0)); then
  exit 0
fi

echo "setup: installing ${missing[*]}"
if [[ $(id -u) -ne 0 ]]; then
  echo "setup: these packages are missing and installing them needs root: ${missing[*]}" >&2
  exit 1
fi
export DEBIAN_FRONTEND=noninteractive
apt-get update -qq
apt-get install -y -qq --no-install-recommends "${missing[@]}"
