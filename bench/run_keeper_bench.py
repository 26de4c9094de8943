# SPDX-License-Identifier: MIT
"""Paired ratios of the keeper's speed against its references.

Each ratio is timed in interleaved pairs of the keeper and its reference and
printed as the median of the per-pair ratios with a 95% interval for it
(bench/paired_ratios.py says how, and how a verdict follows).

- In one process (keeper_bench --paired): the keeper and the bare write at
  19 controls, neither of which leaves anything behind that would slow the
  other; the library's merging and unchanged saves against the classic save
  at 1,000 controls.
- In two processes taking turns (keeper_bench --turns): QSettings leaves a
  heap of small blocks that slows the keeper, and the keeper's 100,000
  controls left a heap that made its 10,000 controls about 10% slower in one
  process.

usage: run_keeper_bench.py KEEPER_BENCH FOLDER
environment: PAIRS, the pairs behind each ratio (default 100)
"""
import os
import sys

from paired_ratios import HEADER, Ratio, measure, report, show_load

TARGETS = [
    Ratio("QSettings / keeper, 10,000 controls", "qsettings/10000", "keeper/10000", 10, True, False),
    Ratio("QSettings / keeper, 100,000 controls", "qsettings/100000", "keeper/100000", 10, True,
          False),
    # The floor is a crash-safe save that is also durable once it returns:
    # the folder is synced after the rename, as the keeper does.
    Ratio("keeper / floor with folder sync, 19", "keeper/19", "floor_dirsync/19", 1.2, False, True),
    Ratio("keeper(100,000) / keeper(10,000)", "keeper/100000", "keeper/10000", 10.5, False, False),
    # The library's save reads the file under its lock and merges before it
    # writes; one that finds the file holding its bytes writes nothing.
    Ratio("merging save / classic save, 1,000", "merge_save/1000", "classic_save/1000", 1.3,
          False, True),
    Ratio("unchanged save / merging save, 1,000", "noop_save/1000", "merge_save/1000", 0.1,
          False, True),
]
REFERENCE = [
    Ratio("keeper / floor without folder sync, 19", "keeper/19", "floor/19", None, False, True),
    # No target: one control's list of 100,000 items, against QSettings'
    # own list of strings.
    Ratio("QSettings / keeper, one list box of 100,000", "qsettings/listbox100000",
          "keeper/listbox100000", None, True, False),
]


def main():
    bench, folder = os.path.abspath(sys.argv[1]), sys.argv[2]
    show_load("before")
    measure(bench, folder, TARGETS + REFERENCE, int(os.environ.get("PAIRS", "100")))
    show_load("after")
    print("\n== ratios: median of the per-pair ratios, 95% interval for it (order statistics)")
    print(HEADER)
    for ratio in TARGETS:
        report(ratio)
    print("\n== for reference")
    for ratio in REFERENCE:
        report(ratio)


if __name__ == "__main__":
    main()
