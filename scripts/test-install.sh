#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Installs formkeeper into staging prefixes (build/install-test) and uses it
# from outside, as another project would. One shared build is installed into
# two prefixes, the one it was configured with and another one given at
# install time; from each, the consumers in tests/find_package/ (the core,
# and the Qt binding in qt/) are built through find_package and, compiled by
# hand, through pkg-config, whose files must find their own prefix. Then the
# find_package component table (tests/find_package/components/) and the
# examples in examples/ (each run with --self-test on the offscreen
# platform) against the install; then a static, core-only install with the
# core consumer and the component table. Exits non-zero on the first fault.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
scripts/setup.sh

jobs=$(nproc)
# The SONAME's version: the project's major version.
major=$(sed -n 's/^project(formkeeper VERSION \([0-9]*\)\..*/\1/p' CMakeLists.txt)
work=$root/build/install-test
rm -rf "$work"
mkdir -p "$work"
export QT_QPA_PLATFORM=offscreen

fail() { echo "FAIL $*" >&2; exit 1; }

# install_tree NAME CMAKE_ARGS...: configures, builds and installs the tree
# into $work/NAME/stage and prints the staging prefix.
install_tree() {
  local name=$1; shift
  local stage=$work/$name/stage
  cmake -S "$root" -B "$work/$name/build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_INSTALL_PREFIX="$stage" -DFORMKEEPER_TESTS=OFF -DFORMKEEPER_EXAMPLES=OFF \
        "$@" >&2
  cmake --build "$work/$name/build" -j "$jobs" >&2
  cmake --install "$work/$name/build" >&2
  echo "$stage"
}

# use_install PREFIX NAME: the installed program finds its libraries, and
# every consumer is served by the install at PREFIX.
use_install() {
  local prefix=$1 name=$2
  if [[ -x "$prefix/bin/formkeeper" ]]; then
    echo "-- $name: the installed program loads the installed libraries"
    ldd "$prefix/bin/formkeeper" | grep -E 'formkeeper|not found' || true
    ldd "$prefix/bin/formkeeper" | grep "libformkeeper_persistence.so.${major} => $prefix/" >/dev/null ||
      fail "the program installed in $prefix does not load the library installed with it"
  fi
  tests/find_package/use_install.sh "$prefix" "$work/$name/consumers"
}

# The default install: shared libraries, the Qt binding, the program.
stage=$(install_tree shared -DFORMKEEPER_SHARED=ON)
echo "-- installed files"
(cd "$stage" && find . -type f -o -type l | sort)

echo "-- only the public headers are installed"
# Those of include/ and the export headers the build generates.
installed_headers=$(cd "$stage/include" && find . -type f | sort)
public_headers=$({ (cd include && find . -type f)
                   echo ./formkeeper/persistence_export.h
                   echo ./formkeeper/qt_export.h; } | sort)
if [[ "$installed_headers" != "$public_headers" ]]; then
  diff <(echo "$public_headers") <(echo "$installed_headers") || true
  fail "the installed headers are not exactly include/ and the export headers"
fi

echo "-- versioned shared library"
lib=$(find "$stage" -name 'libformkeeper_persistence.so.*.*.*')
soname=$(objdump -p "$lib" | awk '/SONAME/ {print $2}')
echo "$(basename "$lib"): SONAME $soname"
[[ "$soname" == libformkeeper_persistence.so.${major} ]]

use_install "$stage" shared

# The same build installed elsewhere: nothing in it may name the first prefix.
elsewhere=$work/shared/elsewhere
cmake --install "$work/shared/build" --prefix "$elsewhere" >/dev/null
if grep -rlF "$stage" "$elsewhere"; then
  fail "the files above, installed into $elsewhere, name $stage"
fi
use_install "$elsewhere" elsewhere

echo "-- find_package components against the install"
tests/find_package/components/check_components.sh "$stage" full "$work/shared/components"

# Every example is a CMake project of its own built against the install; its
# program (named after its folder, or the only one it builds) checks itself
# with --self-test.
for list in examples/*/CMakeLists.txt; do
  [[ -f "$list" ]] || continue
  dir=$(dirname "$list")
  name=$(basename "$dir")
  echo "-- example $name against the install"
  cmake -S "$dir" -B "$work/examples/$name" -G Ninja -DCMAKE_PREFIX_PATH="$stage" >/dev/null
  cmake --build "$work/examples/$name" -j "$jobs" >/dev/null
  exe=$(find "$work/examples/$name" -maxdepth 1 -type f -executable -name "$name")
  if [[ -z "$exe" ]]; then
    mapfile -t built < <(find "$work/examples/$name" -maxdepth 1 -type f -executable)
    if ((${#built[@]} != 1)); then
      fail "example $name: cannot tell its program among: ${built[*]}"
    fi
    exe=${built[0]}
  fi
  folder=$(mktemp -d)
  (cd "$folder" && "$exe" --self-test)
  rm -rf "$folder"
done

# A static, core-only install serves the same core consumer.
stage=$(install_tree static -DFORMKEEPER_SHARED=OFF -DFORMKEEPER_GUI=OFF)
[[ -n "$(find "$stage" -name libformkeeper_persistence.a)" ]]
use_install "$stage" static
echo "-- find_package components against the core-only install"
tests/find_package/components/check_components.sh "$stage" core "$work/static/components"

echo "test-install: ok"
