#!/bin/sh
# SPDX-License-Identifier: MIT
# Builds the release preset and prints the ratios the keeper's speed targets
# are stated in, each timed in interleaved pairs of the keeper and its
# reference (bench/run_keeper_bench.py says how the pairs are formed):
#   QSettings / keeper at 10,000 and 100,000 controls   target >= 10
#   keeper / floor with folder sync at 19 controls       target <= 1.2
#   keeper(100,000) / keeper(10,000), total time         target <= 10.5
# and the file system the files were written to. Each ratio is the median of
# the per-pair ratios with a distribution-free 95% interval for that median
# from order statistics; a target is "met" only when the whole interval is on
# its side, "MISSED" when the whole interval is on the other, else "unclear".
# Environment: PAIRS (pairs behind each ratio, default 100; the default run
# takes about two minutes on two cores), FORMKEEPER_BENCH_DIR (folder for the
# files; default: the build folder), BUILD_DIR (an already configured build
# folder to use instead of the release preset's), JOBS (build jobs, default
# 2). For the plain listing of every operation and form size, run
# build/release/bench/keeper_bench itself (Google Benchmark).
set -eu
source_dir=$(cd "$(dirname "$0")/.." && pwd)
cd "$source_dir"
if [ -n "${BUILD_DIR:-}" ]; then
  cmake --build "$BUILD_DIR" --target keeper_bench -j "${JOBS:-2}"
  build_dir=$BUILD_DIR
else
  cmake --preset release
  cmake --build --preset release -j "${JOBS:-2}"
  build_dir=$source_dir/build/release
fi
bench_dir=${FORMKEEPER_BENCH_DIR:-$build_dir}

echo "== file system of $bench_dir"
df -T "$bench_dir" | tail -n 1
stat -f -c 'type %T, block size %s' "$bench_dir"
/usr/bin/python3 bench/run_keeper_bench.py "$build_dir/bench/keeper_bench" "$bench_dir"
