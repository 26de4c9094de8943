#!/usr/bin/env bash
# Installs formkeeper into a staging prefix (build/install-test/stage) and uses
# it from outside, as another project would: the consumer in
# tests/find_package/ through find_package(formkeeper) and, compiled by hand,
# through pkg-config; the examples in examples/ (when there are any) against
# the same install, each run with --self-test on the offscreen platform. Then
# the same for a static, core-only install. Exits non-zero on the first fault.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
scripts/setup.sh

jobs=$(nproc)
work=$root/build/install-test
rm -rf "$work"
mkdir -p "$work"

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

# use_core STAGE NAME: the consumer through find_package and through pkg-config.
use_core() {
  local stage=$1 name=$2
  echo "-- $name: consumer through find_package(formkeeper)"
  cmake -S tests/find_package -B "$work/$name/consumer" -G Ninja \
        -DCMAKE_PREFIX_PATH="$stage" >/dev/null
  cmake --build "$work/$name/consumer" >/dev/null
  local folder
  folder=$(mktemp -d)
  "$work/$name/consumer/consumer" "$folder"
  rm -rf "$folder"

  echo "-- $name: consumer through pkg-config"
  local pcdir
  pcdir=$(dirname "$(find "$stage" -name formkeeper.pc)")
  local flags
  flags=$(PKG_CONFIG_PATH=$pcdir pkg-config --cflags --libs formkeeper)
  echo "pkg-config --cflags --libs formkeeper: $flags"
  # shellcheck disable=SC2086  # the flags are words
  g++ -std=c++20 -o "$work/$name/consumer-pc" tests/find_package/consumer.cpp $flags \
      -Wl,-rpath,"$(PKG_CONFIG_PATH=$pcdir pkg-config --variable=libdir formkeeper)"
  folder=$(mktemp -d)
  "$work/$name/consumer-pc" "$folder"
  rm -rf "$folder"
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
  echo "FAIL the installed headers are not exactly include/ and the export headers" >&2
  exit 1
fi

echo "-- versioned shared library"
lib=$(find "$stage" -name 'libformkeeper_persistence.so.*.*.*')
soname=$(objdump -p "$lib" | awk '/SONAME/ {print $2}')
echo "$(basename "$lib"): SONAME $soname"
[[ "$soname" == libformkeeper_persistence.so.2 ]]

if [[ -x "$stage/bin/formkeeper" ]]; then
  echo "-- the installed program finds its libraries"
  ldd "$stage/bin/formkeeper" | grep -E 'formkeeper|not found' || true
  ldd "$stage/bin/formkeeper" | grep -q "libformkeeper_persistence.so.2 => $stage/" || {
    echo "FAIL the installed program does not load the installed library" >&2
    exit 1
  }
fi

use_core "$stage" shared

qt_pc=$(find "$stage" -name formkeeper-qt.pc)
if [[ -n "$qt_pc" ]]; then
  echo "-- pkg-config --cflags --libs formkeeper-qt"
  PKG_CONFIG_PATH=$(dirname "$qt_pc") pkg-config --cflags --libs formkeeper-qt
fi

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
      echo "FAIL example $name: cannot tell its program among: ${built[*]}" >&2
      exit 1
    fi
    exe=${built[0]}
  fi
  folder=$(mktemp -d)
  (cd "$folder" && QT_QPA_PLATFORM=offscreen "$exe" --self-test)
  rm -rf "$folder"
done

# A static, core-only install serves the same consumer.
stage=$(install_tree static -DFORMKEEPER_SHARED=OFF -DFORMKEEPER_GUI=OFF)
[[ -n "$(find "$stage" -name libformkeeper_persistence.a)" ]]
use_core "$stage" static

echo "test-install: ok"
