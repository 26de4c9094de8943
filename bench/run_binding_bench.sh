#!/bin/sh
# SPDX-License-Identifier: MIT
# Builds the release preset's binding_bench and prints the ratios the
# binding's speed targets are stated in, each timed in interleaved pairs of
# the binding and hand-written QSettings code, both in one process and in
# two processes taking turns (bench/run_binding_bench.py says how):
#   QSettings by hand / binding at 1,000 widgets   target >= 3
#   QSettings by hand / binding at 100 widgets     target >= 1
# (each restore and save with one value changed between them; when the
# files are on a disk, the targets are stated for the files in /dev/shm and
# the ratios on disk are shown for reference), and what following the
# changes in memory costs one widget change at 1,000 widgets (target at
# most 2 us),
# and the shares of the binding's restore and save spent walking the widget
# tree (its two walks) and in the widget kinds' captures and applies, each
# timed where it happens; and, when the files are on a disk, the in-process
# ratios once more with the files in /dev/shm (the work without the disk)
# and what the file costs each side; and, for reference, the same two
# ratios from Google Benchmark's own loop (each side back to back, its caches
# warm), on the disk and in memory. Each paired ratio is the median of the
# per-pair ratios with a distribution-free 95% interval for that median; a
# target is "met" only when the whole interval is on its side, "MISSED" when
# the whole interval is on the other, else "unclear".
# Each save of either side syncs its file (QSettings also syncs its lock
# file), so the figures depend on the file system; the run reports the one
# it used.
# Environment: PAIRS (pairs behind each ratio, default 100), FORMKEEPER_BENCH_DIR
# (folder for the files; default: the build folder; /dev/shm shows the cost
# without the disk), BUILD_DIR (an already configured build folder instead of
# the release preset's), JOBS (build jobs, default 2). For the plain listing,
# run build/release/bench/binding_bench itself (Google Benchmark).
set -eu
source_dir=$(cd "$(dirname "$0")/.." && pwd)
cd "$source_dir"
if [ -n "${BUILD_DIR:-}" ]; then
  cmake --build "$BUILD_DIR" --target binding_bench -j "${JOBS:-2}"
  build_dir=$BUILD_DIR
else
  cmake --preset release
  cmake --build --preset release --target binding_bench -j "${JOBS:-2}"
  build_dir=$source_dir/build/release
fi
bench_dir=${FORMKEEPER_BENCH_DIR:-$build_dir}

echo "== file system of $bench_dir"
df -T "$bench_dir" | tail -n 1
QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen} XDG_RUNTIME_DIR=${XDG_RUNTIME_DIR:-/tmp/runtime-$(id -u)} \
  /usr/bin/python3 bench/run_binding_bench.py "$build_dir/bench/binding_bench" "$bench_dir"
