#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Runs one fuzz target for a long time and keeps what it learns: the corpus
# fuzz/corpus/<target>/ grows in place while the run lasts, and is then
# minimized with -merge=1 into a fresh folder that replaces it. The named
# seeds (any file whose name is not a 40-digit hash) always stay; of the
# inputs libFuzzer found, only those that add coverage to the seeds do.
#   scripts/fuzz-long.sh TARGET SECONDS
# One process, one job: the machine is shared. The last lines printed are
# libFuzzer's final statistics (stat::number_of_executed_units is the
# number of runs). A crash or a failed property stops the run with a
# non-zero exit and leaves the input as build/fuzz/<target>-crash-<hash>:
# fix its cause, then keep it under tests/data/fuzz_crashes/<target>/.
set -euo pipefail
if [[ $# -ne 2 ]]; then
  echo "usage: $0 TARGET SECONDS" >&2
  exit 2
fi
target=$1
seconds=$2
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j 2 --target "$target"
exe="$root/build/fuzz/fuzz/$target"
corpus="$root/fuzz/corpus/$target"
mkdir -p "$corpus"
log="$root/build/fuzz/$target-long.log"

echo "-- $target for ${seconds}s (log: $log)"
rc=0
(cd "$root/build/fuzz" && "$exe" -max_total_time="$seconds" -print_final_stats=1 \
      -artifact_prefix="$root/build/fuzz/$target-" "$corpus") >"$log" 2>&1 || rc=$?
grep -E '^#[0-9]+[[:space:]]+DONE|stat::number_of_executed_units|stat::peak_rss_mb' "$log" || true

# Minimize, also after a failure: what was learnt up to it is kept.
fresh=$(mktemp -d)
trap 'rm -rf "$fresh"' EXIT
find "$corpus" -maxdepth 1 -type f ! -regex '.*/[0-9a-f]\{40\}' -exec cp {} "$fresh/" \;
"$exe" -merge=1 "$fresh" "$corpus" >"$log.merge" 2>&1
find "$corpus" -maxdepth 1 -type f -delete
cp "$fresh/." "$corpus/" -r
echo "-- corpus: $(find "$corpus" -type f | wc -l) files, $(cat "$corpus"/* | wc -c) bytes"

if [[ $rc -ne 0 ]]; then
  echo "fuzz target $target failed (exit $rc); see $log" >&2
  tail -n 30 "$log" >&2
  exit 1
fi
