#!/bin/sh
# Builds the release preset's binding_bench, runs it and prints the ratios
# the binding's speed targets are stated in:
#   QSettings by hand / binding at 1,000 widgets   target >= 3
#   QSettings by hand / binding at 100 widgets     target >= 1
# and the share of a binding iteration spent walking the widget tree (two
# walks: the restore's and the save's, timed where they happen).
# The benchmarks run in ROUNDS rounds (default 5); in each round every
# benchmark runs in a process of its own (so that what one leaves in the
# heap does not slow down the next), REPETITIONS times (default 3). A ratio
# is taken within each round, so the two sides it compares ran close
# together in time, and the median over the rounds is printed, of real time
# and, less disturbed by other work on the machine, of CPU time.
# Both sides write their file with one synced write, so the figures depend
# on the file system; the run reports the one it used. FORMKEEPER_BENCH_DIR
# picks the folder (default: the build folder); /dev/shm shows the cost
# without the disk. BUILD_DIR: an already configured build folder instead of
# the release preset's; JOBS: build jobs (default 2).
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
bench=$build_dir/bench/binding_bench
bench_dir=${FORMKEEPER_BENCH_DIR:-$build_dir}
out=$build_dir/binding_bench_runs
rm -rf "$out"
mkdir -p "$out"

echo "== file system of $bench_dir"
df -T "$bench_dir" | tail -n 1

round=0
while [ "$round" -lt "${ROUNDS:-5}" ]; do
  round=$((round + 1))
  for name in $("$bench" --benchmark_list_tests 2>/dev/null); do
    FORMKEEPER_BENCH_DIR=$bench_dir "$bench" \
      --benchmark_filter="^${name}\$" \
      --benchmark_repetitions="${REPETITIONS:-3}" \
      --benchmark_report_aggregates_only=true \
      --benchmark_out="$out/$round.$(echo "$name" | tr '/' '_').json" \
      --benchmark_out_format=json >/dev/null 2>&1
  done
done

/usr/bin/python3 - "$out" <<'PY'
import glob, json, os, statistics, sys
rounds = {}
paired = {}
walks = {}
for path in glob.glob(os.path.join(sys.argv[1], "*.json")):
    number = os.path.basename(path).split(".")[0]
    for r in json.load(open(path))["benchmarks"]:
        if r.get("aggregate_name") == "median":
            name = r["run_name"].split("/real_time")[0]
            if name.startswith("walk/"):
                walks.setdefault(name, []).append((r["walks_us"], r["walk_share"]))
            if name.startswith("paired/"):
                paired.setdefault(name, []).append((r["binding_us"], r["qsettings_us"], r["ratio"]))
            else:
                rounds.setdefault(number, {})[name] = (r["real_time"], r["cpu_time"])

def median_of(name, which):
    return statistics.median(times[name][which] for times in rounds.values() if name in times)

names = sorted({name for times in rounds.values() for name in times})
print(f"\n== medians over {len(rounds)} rounds (microseconds)")
print(f"{'benchmark':18s} {'real':>9s} {'cpu':>9s}")
for name in names:
    print(f"{name:18s} {median_of(name, 0):9.0f} {median_of(name, 1):9.0f}")

def ratio(label, a, b, target):
    per_round = [(t[a][0] / t[b][0], t[a][1] / t[b][1]) for t in rounds.values() if a in t and b in t]
    if not per_round:
        print(f"{label}: missing {a} or {b}")
        return
    real = statistics.median(r[0] for r in per_round)
    cpu = statistics.median(r[1] for r in per_round)
    verdict = "met" if real >= target else "MISSED"
    print(f"{label:44s} real {real:5.2f}  cpu {cpu:5.2f}   target >= {target}: {verdict}")

print("\n== ratios, each side in a process of its own (median over the rounds of each round's ratio)")
ratio("QSettings by hand / binding, 1,000 widgets", "qsettings/1000", "binding/1000", 3)
ratio("QSettings by hand / binding, 100 widgets", "qsettings/100", "binding/100", 1)
print("\n== ratios, both sides in turn in each iteration (paired/<n>; medians over the rounds)")
for n, target in (("1000", 3), ("100", 1)):
    runs = paired.get(f"paired/{n}", [])
    if not runs:
        continue
    binding = statistics.median(r[0] for r in runs)
    qsettings = statistics.median(r[1] for r in runs)
    value = statistics.median(r[2] for r in runs)
    verdict = "met" if value >= target else "MISSED"
    print(f"{n:>5} widgets: binding {binding:7.0f} us, QSettings {qsettings:7.0f} us, ratio {value:5.2f}"
          f"   target >= {target}: {verdict}")
print("\n== the walk's share of a binding iteration (its two walks timed in place; medians)")
for n in ("100", "1000"):
    runs = walks.get(f"walk/{n}", [])
    if runs:
        share = statistics.median(r[1] for r in runs)
        micros = statistics.median(r[0] for r in runs)
        print(f"{n:>5} widgets: {100 * share:5.1f} %   (both walks {micros:.0f} us)")
PY
