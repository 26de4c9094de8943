#!/bin/sh
# Builds the release preset's binding_bench, runs it with repetitions and
# prints, from the medians of real (wall-clock) time, the ratios the
# binding's speed targets are stated in:
#   QSettings by hand / binding at 1,000 widgets   target >= 3
#   QSettings by hand / binding at 100 widgets     target >= 1
# and the share of a binding iteration spent walking the widget tree (two
# walks: the restore's and the save's). Both sides write their file with
# one synced write, so the figures depend on the file system: the run
# reports the file system it used. FORMKEEPER_BENCH_DIR picks the folder
# (default: the build folder); /dev/shm shows the cost without the disk.
# Environment: REPETITIONS (default 9), BUILD_DIR (an already configured
# build folder instead of the release preset's), JOBS (default 2).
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
json=$build_dir/binding_bench.json

echo "== file system of $bench_dir"
df -T "$bench_dir" | tail -n 1

FORMKEEPER_BENCH_DIR=$bench_dir "$build_dir/bench/binding_bench" \
  --benchmark_repetitions="${REPETITIONS:-9}" \
  --benchmark_report_aggregates_only=true \
  --benchmark_out="$json" --benchmark_out_format=json | grep -E 'median|^-|Benchmark' || true

/usr/bin/python3 - "$json" <<'PY'
import json, sys
runs = json.load(open(sys.argv[1]))["benchmarks"]
median = {}
for r in runs:
    if r.get("aggregate_name") == "median":
        median[r["run_name"].split("/real_time")[0]] = r["real_time"]  # microseconds

def ratio(label, a, b, target):
    if a not in median or b not in median:
        print(f"{label}: missing {a} or {b}")
        return
    value = median[a] / median[b]
    verdict = "met" if value >= target else "MISSED"
    print(f"{label:44s} {value:6.2f}   target >= {target:<3} {verdict}"
          f"   ({median[a]:.0f} us / {median[b]:.0f} us)")

print("\n== ratios (medians of real time)")
ratio("QSettings by hand / binding, 1,000 widgets", "qsettings/1000", "binding/1000", 3)
ratio("QSettings by hand / binding, 100 widgets", "qsettings/100", "binding/100", 1)
print("\n== the walk's share of a binding iteration (two walks)")
for n in ("100", "1000"):
    if f"walk/{n}" in median and f"binding/{n}" in median:
        share = 2 * median[f"walk/{n}"] / median[f"binding/{n}"]
        print(f"{n:>5} widgets: {100 * share:5.1f} %   (walk {median[f'walk/{n}']:.0f} us)")
PY
