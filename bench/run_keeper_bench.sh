#!/bin/sh
# Builds the release preset, runs keeper_bench with repetitions and prints
# the ratios the keeper's speed targets are stated in, from the medians of
# real (wall-clock) time:
#   QSettings / keeper at 10,000 and 100,000 controls   target >= 10
#   keeper / floor at 19 controls                        target <= 1.2
#   keeper(100,000) / keeper(10,000), total time         target <= 10.5
# and the file system the files were written to.
# Environment: FORMKEEPER_BENCH_DIR (folder for the files; default: the
# build folder), REPETITIONS (default 5), BUILD_DIR (an already configured
# build folder to use instead of the release preset's), JOBS (build jobs, default 2).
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
json=$build_dir/keeper_bench.json

echo "== file system of $bench_dir"
df -T "$bench_dir" | tail -n 1
stat -f -c 'type %T, block size %s' "$bench_dir"

# Each benchmark runs in a process of its own: what one leaves behind in the
# heap (QSettings' many small blocks, say) must not slow down the next.
# ISOLATE=0 runs them all in one process instead.
rm -f "$json".part.*
if [ "${ISOLATE:-1}" = 0 ]; then
  FORMKEEPER_BENCH_DIR=$bench_dir "$build_dir/bench/keeper_bench" \
    --benchmark_repetitions="${REPETITIONS:-5}" \
    --benchmark_report_aggregates_only=true \
    --benchmark_out="$json.part.0" --benchmark_out_format=json
else
  i=0
  for name in $("$build_dir/bench/keeper_bench" --benchmark_list_tests); do
    i=$((i + 1))
    FORMKEEPER_BENCH_DIR=$bench_dir "$build_dir/bench/keeper_bench" \
      --benchmark_filter="^${name}\$" \
      --benchmark_repetitions="${REPETITIONS:-5}" \
      --benchmark_report_aggregates_only=true \
      --benchmark_out="$json.part.$i" --benchmark_out_format=json | grep -E 'median|^-|Benchmark' || true
  done
fi
/usr/bin/python3 - "$json" "$json".part.* <<'PY2'
import json, sys
merged = None
for part in sys.argv[2:]:
    data = json.load(open(part))
    if merged is None:
        merged = data
    else:
        merged["benchmarks"].extend(data["benchmarks"])
json.dump(merged, open(sys.argv[1], "w"), indent=1)
PY2
rm -f "$json".part.*

/usr/bin/python3 - "$json" <<'PY'
import json, sys
runs = json.load(open(sys.argv[1]))["benchmarks"]
median = {}
for r in runs:
    if r.get("aggregate_name") == "median":
        median[r["run_name"].split("/real_time")[0]] = r["real_time"]  # microseconds

def ratio(label, a, b, target, at_least):
    if a not in median or b not in median:
        print(f"{label}: missing {a} or {b}")
        return
    value = median[a] / median[b]
    ok = value >= target if at_least else value <= target
    sign = ">=" if at_least else "<="
    print(f"{label:44s} {value:8.2f}   target {sign} {target:<5} {'met' if ok else 'MISSED'}"
          f"   ({median[a]:.0f} us / {median[b]:.0f} us)")

print("\n== ratios (medians of real time)")
ratio("QSettings / keeper, 10,000 controls", "qsettings/10000", "keeper/10000", 10, True)
ratio("QSettings / keeper, 100,000 controls", "qsettings/100000", "keeper/100000", 10, True)
ratio("keeper / floor, 19 controls", "keeper/19", "floor/19", 1.2, False)
ratio("keeper(100,000) / keeper(10,000)", "keeper/100000", "keeper/10000", 10.5, False)
print("\n== for reference")
ratio("keeper / floor with folder sync, 19", "keeper/19", "floor_dirsync/19", 1.2, False)
ratio("QSettings / keeper, one list box of 100,000", "qsettings/listbox100000",
      "keeper/listbox100000", 10, True)
PY
