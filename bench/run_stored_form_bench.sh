#!/bin/sh
# SPDX-License-Identifier: MIT
# Builds the release preset's stored_form_bench and prints the ratio
# StoredForm's speed target is stated in, timed in interleaved pairs of
# StoredForm and QSettings, in one process and in two processes taking turns
# (bench/run_stored_form_bench.py says how):
#   QSettings / StoredForm, one value of a 1,000-widget form   target >= 3
# The ratio is the median of the per-pair ratios with a distribution-free 95%
# interval for that median; the target is "met" only when the whole interval
# is on its side, "MISSED" when the whole interval is on the other, else
# "unclear".
# Environment: PAIRS (pairs behind each ratio, default 100), FORMKEEPER_BENCH_DIR
# (folder for the files; default: the build folder), BUILD_DIR (an already
# configured build folder instead of the release preset's), JOBS (build jobs,
# default 2). For the plain listing, run build/release/bench/stored_form_bench
# itself (Google Benchmark).
set -eu
source_dir=$(cd "$(dirname "$0")/.." && pwd)
cd "$source_dir"
if [ -n "${BUILD_DIR:-}" ]; then
  cmake --build "$BUILD_DIR" --target stored_form_bench -j "${JOBS:-2}"
  build_dir=$BUILD_DIR
else
  cmake --preset release
  cmake --build --preset release --target stored_form_bench -j "${JOBS:-2}"
  build_dir=$source_dir/build/release
fi
bench_dir=${FORMKEEPER_BENCH_DIR:-$build_dir}

echo "== file system of $bench_dir"
df -T "$bench_dir" | tail -n 1
/usr/bin/python3 bench/run_stored_form_bench.py "$build_dir/bench/stored_form_bench" "$bench_dir"
