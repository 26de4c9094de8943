#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds the consumers beside this script against an installed formkeeper
# and runs them: the core one (consumer.cpp) and, when the install has the
# Qt binding, the Qt one (qt/), each through find_package and compiled by
# hand through pkg-config. Each must take the install at PREFIX - its CMake
# package, its pkg-config files placing themselves there, its shared
# libraries at run time. Under /usr no hint is given (CMAKE_PREFIX_PATH,
# PKG_CONFIG_PATH): the system's own search paths must find it.
# Usage: use_install.sh PREFIX WORK_DIR. Exits non-zero on the first fault.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
prefix=$(realpath "$1") work=$2
mkdir -p "$work"
export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}
runtime_dir=$(mktemp -d)
export XDG_RUNTIME_DIR=$runtime_dir
trap 'rm -rf "$runtime_dir"' EXIT

fail() { echo "FAIL $*" >&2; exit 1; }

# Runs a consumer on a fresh folder, after checking that it loads the core
# library from the install (unless it is linked statically).
run() {
  local exe=$1 loaded folder
  loaded=$(ldd "$exe" | awk '/libformkeeper_persistence\.so/ {print $3}')
  if [[ -n "$loaded" && "$(realpath "$loaded")" != "$prefix"/* ]]; then
    fail "$exe loads $loaded, not the library under $prefix"
  fi
  folder=$(mktemp -d)
  "$exe" "$folder"
  rm -rf "$folder"
}

# with_cmake PROJECT EXE: builds the project through find_package, runs EXE.
with_cmake() {
  local project=$1 exe=$2 build=$work/$1-cmake
  echo "-- $prefix: $exe through find_package(formkeeper)"
  local hints=()
  [[ "$prefix" == /usr ]] || hints=(-DCMAKE_PREFIX_PATH="$prefix")
  rm -rf "$build"
  cmake -S "$here/$project" -B "$build" -G Ninja "${hints[@]}" >/dev/null
  local found
  found=$(sed -n 's/^formkeeper_DIR:PATH=//p' "$build/CMakeCache.txt")
  [[ "$(realpath "$found")" == "$prefix"/* ]] || fail "find_package took $found"
  cmake --build "$build" >/dev/null
  run "$build/$exe"
}

# with_pkg_config PACKAGE SOURCE: compiles SOURCE by hand with
# `pkg-config --cflags --libs PACKAGE` and runs it.
with_pkg_config() {
  local package=$1 source=$here/$2 exe=$work/$1-pc
  echo "-- $prefix: $2 through pkg-config $package"
  local pc_prefix flags
  pc_prefix=$(realpath "$(pkg-config --variable=prefix "$package")")
  [[ "$pc_prefix" == "$prefix" ]] || fail "$package.pc says its prefix is $pc_prefix"
  flags=$(pkg-config --cflags --libs "$package")
  echo "pkg-config --cflags --libs $package: $flags"
  local rpath=()
  [[ "$prefix" == /usr ]] || rpath=("-Wl,-rpath,$(pkg-config --variable=libdir "$package")")
  # shellcheck disable=SC2086  # the flags are words
  g++ -std=c++20 -o "$exe" "$source" $flags "${rpath[@]}"
  run "$exe"
}

if [[ "$prefix" != /usr ]]; then
  PKG_CONFIG_PATH=$(dirname "$(find "$prefix" -name formkeeper.pc)")
  export PKG_CONFIG_PATH
fi
with_cmake "" consumer
with_pkg_config formkeeper consumer.cpp
if [[ -e "$(pkg-config --variable=pcfiledir formkeeper)/formkeeper-qt.pc" ]]; then
  with_cmake qt qt_consumer
  with_pkg_config formkeeper-qt qt/consumer.cpp
fi
