# SPDX-License-Identifier: MIT
"""Paired ratios of the Qt binding's speed against hand-written QSettings code.

Each ratio is timed in interleaved pairs of a restore and save by the
binding and by QSettings code over a form of the same widgets, and printed
as the median of the per-pair ratios with a 95% interval for it
(bench/paired_ratios.py says how, and how a verdict follows). Every ratio is
taken both ways:
- in one process (binding_bench --paired), each side on a form of its own,
  as an application that has both would run them;
- in two processes taking turns (binding_bench --turns), so that neither
  side's heap or widgets slow the other.
The walk's share is the time of a restore and save's two walks over the
widget tree, timed where they happen, against the whole (binding_bench
--walk-share), one ratio per run, shown the same way; the kinds' share is
that of the widget kinds' captures and applies, the widgets' own reading
and setting (--kind-share). What is left is the keeper's own work and the
file.
For reference, the same ratios also come from Google Benchmark's own loop
(each side repeated back to back, so that its caches stay warm, as in a
program that restores and saves often): the ratio of the two sides' median
times over LOOP_REPETITIONS repetitions, on FOLDER and in memory. The pairs
are the stricter figure: each side runs after the other's work, with its
caches as cold as at a program's start and close.
When FOLDER is on a disk, the in-process ratios are taken once more with
the files in memory (/dev/shm, where a sync costs nothing): the ratio of the
two sides' work without the disk, which is what the targets are stated for
(the ratios on disk are then shown for reference), and, by the difference
of the medians, what the file costs each side on this disk. Each restore
and save of either side changes one value between the two, so every save
has something new to write.
The change cost is what following the changes in memory costs one widget
change at 1,000 widgets (binding_bench --change-cost): per pair, the time
of a change in a form kept by a FormState less that in the same form kept
by none, shown as the median difference with its 95% interval; target at
most 2 us. No file is touched. Both sides' work varies little
from day to day; a disk's sync time can vary much, and with it the ratio on
disk, so this tells a missed target's cause.

usage: run_binding_bench.py BINDING_BENCH FOLDER
environment: PAIRS, the pairs behind each ratio (default 100);
LOOP_REPETITIONS (default 8)
"""
import json
import os
import statistics
import subprocess
import sys

from paired_ratios import (HEADER, WARMUP, Ratio, measure, median_interval, parse_pairs, report,
                           show_load)

CHANGE_COST_TARGET_NS = 2000


def binding_ratios(in_process):
    where = "one process" if in_process else "own processes"
    return [
        Ratio("QSettings / binding, 1,000 widgets, %s" % where, "qsettings/1000", "binding/1000",
              3, True, in_process),
        Ratio("QSettings / binding, 100 widgets, %s" % where, "qsettings/100", "binding/100",
              1, True, in_process),
    ]


TARGETS = binding_ratios(True) + binding_ratios(False)
SHARES = [(mode, n, Ratio("%s / restore and save, %s widgets" % (part, label), part, "total",
                          None, False, True))
          for mode, part in (("walk-share", "walks"), ("kind-share", "kinds"))
          for n, label in ((100, "100"), (1000, "1,000"))]


def in_memory_ratios():
    return [Ratio(ratio.label.replace(", one process", ", in memory"), ratio.numerator,
                  ratio.denominator, ratio.target, True, True)
            for ratio in TARGETS if ratio.in_process]


def measure_change_cost(bench, pairs):
    """Per pair, a change's nanoseconds with the changes followed less
    without."""
    print("change cost: one change at 1,000 widgets", flush=True)
    out = subprocess.run([bench, "--change-cost=1000", "--pairs=%d" % pairs], check=True,
                         capture_output=True, text=True).stdout
    return [(tracked, plain) for tracked, plain in parse_pairs(out)]


def report_change_cost(pairs):
    differences = [tracked - plain for tracked, plain in pairs]
    interval = median_interval(differences)
    median = statistics.median(differences)
    if interval is None:
        shown, verdict = "(too few pairs)", "unclear"
    else:
        shown = "[%.2f, %.2f] us" % (interval[0] / 1e3, interval[1] / 1e3)
        verdict = "met" if interval[1] <= CHANGE_COST_TARGET_NS else \
            "MISSED" if interval[0] > CHANGE_COST_TARGET_NS else "unclear"
    print("%-50s %5.2f us  %-18s <= %.0f us  %-8s %5d  a change %.2f us kept, %.2f us not" % (
        "following one change, 1,000 widgets", median / 1e3, shown,
        CHANGE_COST_TARGET_NS / 1e3, verdict, len(pairs),
        statistics.median(t for t, _ in pairs) / 1e3, statistics.median(p for _, p in pairs) / 1e3))


def file_system_type(folder):
    return subprocess.run(["stat", "-f", "-c", "%T", folder], check=True, capture_output=True,
                          text=True).stdout.strip()


def report_file_parts(on_disk, in_memory):
    """Prints, per form size, the median time of each side on disk less its
    median time in memory: what the file costs that side."""
    for disk, memory in zip(on_disk, in_memory):
        parts = []
        for index, side in ((0, "QSettings"), (1, "binding")):
            on = statistics.median(pair[index] for pair in disk.pairs)
            off = statistics.median(pair[index] for pair in memory.pairs)
            parts.append("%s %.0f us" % (side, (on - off) / 1e3))
        label = disk.label.replace("QSettings / binding", "the file's part").replace(
            ", one process", "")
        print("%-50s %s" % (label, ", ".join(parts)))


def loop_medians(bench, folder, repetitions):
    """Google Benchmark's median real time, in microseconds, of each side at
    each form size, run in its own loop."""
    out = subprocess.run([bench, "--benchmark_filter=^(binding|qsettings)/(100|1000)/",
                          "--benchmark_repetitions=%d" % repetitions,
                          "--benchmark_min_time=0.5", "--benchmark_report_aggregates_only=true",
                          "--benchmark_format=json"],
                         env=dict(os.environ, FORMKEEPER_BENCH_DIR=folder),
                         check=True, capture_output=True, text=True).stdout
    scale = {"ns": 1e-3, "us": 1.0, "ms": 1e3, "s": 1e6}
    medians = {}
    for entry in json.loads(out)["benchmarks"]:
        if entry.get("aggregate_name") == "median":
            side, n = entry["run_name"].split("/")[:2]
            medians[(side, n)] = entry["real_time"] * scale[entry["time_unit"]]
    return medians


def report_loop(where, medians):
    for n, label in (("1000", "1,000"), ("100", "100")):
        qsettings, binding = medians[("qsettings", n)], medians[("binding", n)]
        print("%-50s %6.2f   %.0f us / %.0f us" % (
            "QSettings / binding, %s widgets, %s" % (label, where), qsettings / binding,
            qsettings, binding))


def measure_share(bench, folder, mode, n, ratio, pairs):
    print("share: %s" % ratio.label, flush=True)
    out = subprocess.run([bench, "--%s=%d" % (mode, n), "--pairs=%d" % pairs,
                          "--warmup=%d" % WARMUP],
                         env=dict(os.environ, FORMKEEPER_BENCH_DIR=folder),
                         check=True, capture_output=True, text=True).stdout
    ratio.pairs = parse_pairs(out)


def main():
    bench, folder = os.path.abspath(sys.argv[1]), sys.argv[2]
    pairs = int(os.environ.get("PAIRS", "100"))
    show_load("before")
    change_cost = measure_change_cost(bench, pairs)
    measure(bench, folder, TARGETS, pairs)
    for mode, n, ratio in SHARES:
        measure_share(bench, folder, mode, n, ratio, pairs)
    memory = "/dev/shm"
    in_memory = []
    if file_system_type(folder) != "tmpfs" and os.path.isdir(memory) and \
            file_system_type(memory) == "tmpfs":
        in_memory = in_memory_ratios()
        measure(bench, memory, in_memory, pairs)
        # The targets are stated for the work without the disk.
        for ratio in TARGETS:
            ratio.target = None
    repetitions = int(os.environ.get("LOOP_REPETITIONS", "8"))
    print("loop: Google Benchmark's own, %d repetitions" % repetitions, flush=True)
    loops = [("loop " + ("in memory" if file_system_type(folder) == "tmpfs" else "on disk"),
              loop_medians(bench, folder, repetitions))]
    if in_memory:
        loops.append(("loop in memory", loop_medians(bench, memory, repetitions)))
    show_load("after")
    print("\n== following the changes in memory: a change's time kept less its time not kept,"
          "\n   median of the per-pair differences, 95% interval for it")
    report_change_cost(change_cost)
    print("\n== ratios: median of the per-pair ratios, 95%% interval for it (order statistics)%s"
          % ("; on disk, for reference" if in_memory else ""))
    print(HEADER)
    for ratio in TARGETS:
        report(ratio)
    print("\n== shares of the binding's restore and save (for reference): the walks over the"
          "\n   widget tree, the widget kinds' captures and applies; the rest is the keeper and"
          "\n   the file")
    for _, _, ratio in SHARES:
        report(ratio)
    if in_memory:
        print("\n== without the disk (the targets): the same in-process pairs with the files in"
              "\n   /dev/shm, where a sync costs nothing; then what the file costs each side on"
              "\n   this disk (median on disk less median in memory)")
        for ratio in in_memory:
            report(ratio)
        report_file_parts([ratio for ratio in TARGETS if ratio.in_process], in_memory)
    print("\n== Google Benchmark's own loop (for reference): each side repeated back to back,"
          "\n   its caches warm; the ratio of the two sides' median times")
    for where, medians in loops:
        report_loop(where, medians)


if __name__ == "__main__":
    main()
