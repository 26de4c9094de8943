#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The ABI check: compares the shared libraries of the default preset's
# Debug build with their baselines in abi/ (abidw's representation of the
# public API, restricted to the public headers) using abidiff from
# abigail-tools. Passes when nothing changed or when the changes are
# compatible (added functions, say), which it prints; fails on an
# incompatible change (a removed function, a changed type layout) unless
# the library's SONAME differs from the baseline's, in which case it says
# that the baseline must be regenerated and passes. docs/abi.md has more.
#   scripts/check-abi.sh            builds the libraries and checks them
#   scripts/check-abi.sh --update   builds them and regenerates abi/
# Environment: BUILD_DIR (an already configured build folder with debug
# information, instead of the default preset's), JOBS (build jobs, default
# 2).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

mode=check
case "${1:-}" in
  "") ;;
  --update) mode=update ;;
  *)
    echo "usage: $0 [--update]" >&2
    exit 2
    ;;
esac

for tool in abidw abidiff objdump; do
  if ! command -v "$tool" >/dev/null; then
    echo "check-abi: $tool is missing (abigail-tools, binutils; scripts/setup.sh installs them)" >&2
    exit 1
  fi
done

if [[ -n "${BUILD_DIR:-}" ]]; then
  build=$(cd "$BUILD_DIR" && pwd)
else
  cmake --preset default >/dev/null
  build=$root/build/default
fi
cmake --build "$build" --target formkeeper_persistence formkeeper_qt -j "${JOBS:-2}" >/dev/null

# What counts as the interface: the types of the public headers (the export
# headers are generated into the build folder), what the exported functions
# reach, and nothing of the private classes behind the public ones.
public=(--headers-dir "$root/include/formkeeper" --headers-dir "$build/include/formkeeper")
public2=(--headers-dir2 "$root/include/formkeeper" --headers-dir2 "$build/include/formkeeper")
suppressions=$root/abi/formkeeper.abignore

# Where each library is built.
declare -A folders=([formkeeper_persistence]=src/persistence [formkeeper_qt]=src/qt)

failed=0
for name in formkeeper_persistence formkeeper_qt; do
  lib=$(readlink -f "$build/${folders[$name]}/lib$name.so")
  if [[ ! -f "$lib" ]]; then
    echo "check-abi: $build has no shared lib$name (FORMKEEPER_SHARED off?)" >&2
    exit 1
  fi
  soname=$(objdump -p "$lib" | awk '/SONAME/ {print $2}')
  shopt -s nullglob
  baselines=(abi/lib"$name".so.*.abi)
  shopt -u nullglob

  if [[ $mode == update ]]; then
    rm -f "${baselines[@]}"
    # No paths, only file names: the baseline must not depend on where the
    # tree was built.
    abidw "${public[@]}" --drop-private-types --exported-interfaces-only \
          --no-corpus-path --no-comp-dir-path --short-locs --type-id-style hash \
          --out-file "abi/$soname.abi" "$lib"
    echo "== lib$name: wrote abi/$soname.abi"
    continue
  fi

  echo "== lib$name ($soname)"
  if ((${#baselines[@]} != 1)); then
    echo "FAIL there should be one baseline abi/lib$name.so.*.abi; make it with $0 --update"
    failed=1
    continue
  fi
  baseline=${baselines[0]}
  baseline_soname=$(sed -n "s/^<abi-corpus .*soname='\([^']*\)'.*/\1/p" "$baseline")
  rc=0
  report=$(abidiff --suppressions "$suppressions" "${public2[@]}" --drop-private-types \
                   --exported-interfaces-only --ignore-soname --no-show-locs \
                   "$baseline" "$lib") || rc=$?
  if ((rc & 3)); then
    # 1: abidiff failed, 2: it was called wrongly.
    echo "$report"
    echo "FAIL abidiff could not compare $baseline with $lib (exit $rc)"
    failed=1
  elif ((rc & 8)); then
    echo "$report"
    if [[ "$soname" != "$baseline_soname" ]]; then
      echo "ok   incompatible changes, and the SONAME changed from $baseline_soname to $soname:"
      echo "     the baseline is out of date; regenerate it with $0 --update and commit abi/"
    else
      echo "FAIL incompatible changes while the SONAME stays $soname: keep the ABI, or raise"
      echo "     the major version in CMakeLists.txt (the SONAME follows it) and regenerate"
      echo "     the baseline with $0 --update"
      failed=1
    fi
  elif ((rc & 4)); then
    echo "$report"
    echo "ok   compatible changes only"
  elif [[ "$soname" != "$baseline_soname" ]]; then
    echo "ok   no ABI change, but the SONAME changed from $baseline_soname to $soname:"
    echo "     regenerate the baseline with $0 --update and commit abi/"
  else
    echo "ok   no ABI change"
  fi
done

if ((failed)); then
  echo "check-abi: FAILED"
  exit 1
fi
echo "check-abi: ok"
