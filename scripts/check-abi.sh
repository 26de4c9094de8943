#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The ABI check: compares the shared libraries of the default preset's
# Debug build with their baselines in abi/ (abidw's representation of the
# exported interface, the types of the public headers in full) using
# abidiff from abigail-tools. Passes when nothing changed or when the only
# changes are added functions or variables, which it prints; fails on an
# incompatible change (a removed function or variable, or a changed one: a
# type it takes or returns changed its layout) unless the library's SONAME
# differs from the baseline's, in which case it says that the baseline must
# be regenerated and passes. docs/abi.md has more.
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

# The baseline holds the exported functions and variables and the types
# they reach; of the types defined outside the public headers (the export
# headers are generated into the build folder) only what those functions
# reach through them, so the private classes behind the public ones are
# mere declarations. The comparison leaves the headers out: abidiff would
# take a change of a public type reached through a standard container
# (KeeperReport's vector of ControlReport) for a change of the container,
# which is not in the public headers, and filter it out. The suppressions
# keep the private classes out instead.
public=(--headers-dir "$root/include/formkeeper" --headers-dir "$build/include/formkeeper")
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
          --out-file "$build/$soname.abi" "$lib"
    # The licence and purpose as the first children of the root element:
    # abidiff takes nothing before it.
    {
      head -n 1 "$build/$soname.abi"
      echo "  <!-- SPDX-License-Identifier: MIT -->"
      echo "  <!-- The ABI baseline of $soname, which scripts/check-abi.sh compares"
      echo "       the library with and rewrites on request (docs/abi.md). -->"
      tail -n +2 "$build/$soname.abi"
    } >"abi/$soname.abi"
    rm "$build/$soname.abi"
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
  report=$(abidiff --suppressions "$suppressions" --exported-interfaces-only --ignore-soname \
                   "$baseline" "$lib" 2>"$build/abidiff.err") || rc=$?
  # abidiff reads a damaged baseline as far as it can and may then report
  # no change: whatever it says on its error output fails the check.
  if [[ -s "$build/abidiff.err" ]]; then
    cat "$build/abidiff.err"
    rc=$((rc | 1))
  fi
  # abidiff sets bit 8 only for changes it knows break programs (a removed
  # symbol); a function whose parameter's type changed its layout is bit 4,
  # as an added one is. For a C++ library both break programs built
  # against the baseline: only additions are compatible.
  incompatible=$((rc & 8))
  if grep -Eq '(^|[^0-9])[1-9][0-9]* (Removed|Changed)' <<<"$report"; then
    incompatible=1
  fi
  if ((rc & 3)); then
    # 1: abidiff failed, 2: it was called wrongly.
    echo "$report"
    echo "FAIL abidiff could not compare $baseline with $lib (exit $rc)"
    failed=1
  elif ((incompatible)); then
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
    echo "ok   compatible changes only (additions)"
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
