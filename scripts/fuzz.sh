#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds the libFuzzer targets with clang-14 and runs each for a few seconds
# (default 20) over its seed corpus. A crash fails the run; keep the crashing
# input under tests/data/fuzz_crashes/<target>/ once its cause is fixed.
set -euo pipefail
seconds=${1:-20}
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
scripts/setup.sh
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j "$(nproc)"
for exe in build/fuzz/fuzz/fuzz_*; do
  [[ -x "$exe" && -f "$exe" ]] || continue
  name=$(basename "$exe")
  work=$(mktemp -d)
  seeds="fuzz/corpus/$name"
  [[ -d "$seeds" ]] && cp -r "$seeds/." "$work/" 2>/dev/null || true
  echo "-- $name (${seconds}s)"
  rc=0
  (cd "$work" && "$root/$exe" -max_total_time="$seconds" -print_final_stats=1 \
        -artifact_prefix="$root/build/fuzz/$name-" "$work") >"$work.log" 2>&1 || rc=$?
  tail -n 4 "$work.log"
  rm -rf "$work" "$work.log"
  if [[ $rc -ne 0 ]]; then
    echo "fuzz target $name failed (exit $rc)"
    exit 1
  fi
done
