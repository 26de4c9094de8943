# SPDX-License-Identifier: MIT
"""Paired ratios of StoredForm's speed against QSettings, reading one value.

StoredForm opens the state file of a 1,000-widget form and reads one line
edit's text; QSettings opens an INI file of the same entries and reads the
same key. Each ratio is timed in interleaved pairs and printed as the median
of the per-pair ratios with a 95% interval for it (bench/paired_ratios.py
says how, and how a verdict follows), taken both ways:
- in one process (stored_form_bench --paired), as a program that has both
  would run them;
- in two processes taking turns (stored_form_bench --turns), so that neither
  side's heap slows the other.
Both files are read from the page cache: the read is the work of opening and
parsing, not of the disk.

usage: run_stored_form_bench.py STORED_FORM_BENCH FOLDER
environment: PAIRS, the pairs behind each ratio (default 100)
"""
import os
import sys

from paired_ratios import HEADER, Ratio, measure, report, show_load

TARGETS = [
    Ratio("QSettings / StoredForm, 1,000 widgets, one process", "qsettings/1000",
          "stored_form/1000", 3, True, True),
    Ratio("QSettings / StoredForm, 1,000 widgets, in turns", "qsettings/1000",
          "stored_form/1000", 3, True, False),
]


def main():
    bench, folder = os.path.abspath(sys.argv[1]), sys.argv[2]
    show_load("before")
    measure(bench, folder, TARGETS, int(os.environ.get("PAIRS", "100")))
    show_load("after")
    print("\n== ratios: median of the per-pair ratios, 95% interval for it (order statistics)")
    print(HEADER)
    for ratio in TARGETS:
        report(ratio)


if __name__ == "__main__":
    main()
