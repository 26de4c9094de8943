#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Installs what is missing, cross-builds for Windows x86_64 with mingw-w64
# (preset "windows", build/windows), runs the tests under wine and packs
# build/windows/formkeeper-windows-x86_64.zip.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
scripts/setup.sh
cmake --preset windows
cmake --build --preset windows -j "$(nproc)"
ctest --preset windows
cpack --preset windows
