"""Paired ratios of the keeper's speed against its references.

Times the keeper and its reference in interleaved pairs, one operation of
each, the order swapped every pair, and prints every ratio as the median of
the per-pair ratios with a 95% interval for it: a slow or fast spell of the
machine falls on both sides of the pairs it meets, and a few odd pairs move
neither the median nor the interval's bounds much, so one noisy run cannot
flip a verdict.

- In one process (keeper_bench --paired) where neither side leaves anything
  behind that would slow the other: the keeper and the bare write at 19
  controls.
- In two processes taking turns (keeper_bench --turns, one operation per
  turn, the idle process waiting on its pipe) where one side's leftovers
  would distort the other: QSettings leaves a heap of small blocks that slows
  the keeper, and the keeper's 100,000 controls left a heap that made its
  10,000 controls about 10% slower in one process. The pairs of all these
  ratios are interleaved, so a spell of load is spread over all of them.
Each side first runs WARMUP untimed operations, so that the timed ones
replace an existing file as every save but the first does.

The interval is the distribution-free interval for the median from order
statistics: with the n ratios sorted, [x(k), x(n+1-k)] for the largest k
with P(Binomial(n, 1/2) < k) <= 2.5%, which covers the median of the ratios'
distribution with at least 95% probability whatever that distribution is
(it needs n >= 6). A verdict is "met" when the whole interval is on the
target's side, "MISSED" when the whole interval is on the wrong side,
"unclear" otherwise.

usage: run_keeper_bench.py KEEPER_BENCH FOLDER
environment: PAIRS, the pairs behind each ratio (default 100)
"""
import math
import os
import statistics
import subprocess
import sys

WARMUP = 2
CONFIDENCE = 0.95


class Ratio:
    def __init__(self, label, numerator, denominator, target, at_least, in_process):
        self.label = label
        self.numerator = numerator
        self.denominator = denominator
        self.target = target
        self.at_least = at_least
        self.in_process = in_process
        self.pairs = []  # (numerator ns, denominator ns)


TARGETS = [
    Ratio("QSettings / keeper, 10,000 controls", "qsettings/10000", "keeper/10000", 10, True, False),
    Ratio("QSettings / keeper, 100,000 controls", "qsettings/100000", "keeper/100000", 10, True,
          False),
    Ratio("keeper / floor, 19 controls", "keeper/19", "floor/19", 1.2, False, True),
    Ratio("keeper(100,000) / keeper(10,000)", "keeper/100000", "keeper/10000", 10.5, False, False),
]
REFERENCE = [
    Ratio("keeper / floor with folder sync, 19", "keeper/19", "floor_dirsync/19", 1.2, False, True),
    Ratio("QSettings / keeper, one list box of 100,000", "qsettings/listbox100000",
          "keeper/listbox100000", 10, True, False),
]


def paired_in_process(bench, folder, ratio, pairs):
    out = subprocess.run([bench, "--paired=%s,%s" % (ratio.numerator, ratio.denominator),
                          "--pairs=%d" % pairs, "--warmup=%d" % WARMUP],
                         env=dict(os.environ, FORMKEEPER_BENCH_DIR=folder),
                         check=True, capture_output=True, text=True).stdout.split()
    ratio.pairs = [tuple(int(ns) for ns in line.split(",")) for line in out[1:]]


class Turns:
    """A keeper_bench process that runs its operation once per turn."""

    def __init__(self, bench, folder, name):
        self.name = name
        self.process = subprocess.Popen([bench, "--turns=" + name], stdin=subprocess.PIPE,
                                        stdout=subprocess.PIPE, text=True,
                                        env=dict(os.environ, FORMKEEPER_BENCH_DIR=folder))

    def wait_ready(self):
        line = self.process.stdout.readline()
        if line != "ready\n":
            raise RuntimeError("keeper_bench --turns=%s did not start: %r" % (self.name, line))

    def turn(self):
        self.process.stdin.write("\n")
        self.process.stdin.flush()
        line = self.process.stdout.readline()
        if not line:
            raise RuntimeError("keeper_bench --turns=%s stopped" % self.name)
        return int(line)

    def close(self):
        self.process.stdin.close()
        if self.process.wait() != 0:
            raise RuntimeError("keeper_bench --turns=%s failed" % self.name)


def paired_in_turns(bench, folder, ratios, pairs):
    sides = {ratio: (Turns(bench, folder, ratio.numerator), Turns(bench, folder, ratio.denominator))
             for ratio in ratios}
    for a, b in sides.values():
        a.wait_ready()
        b.wait_ready()
    for index in range(-WARMUP, pairs):
        if index % 10 == 0:
            print("pairs of processes: %d of %d" % (max(index, 0), pairs), flush=True)
        for ratio, (a, b) in sides.items():
            if index % 2 == 0:
                a_ns = a.turn()
                b_ns = b.turn()
            else:
                b_ns = b.turn()
                a_ns = a.turn()
            if index >= 0:
                ratio.pairs.append((a_ns, b_ns))
    for a, b in sides.values():
        a.close()
        b.close()


def median_interval(values):
    """(low, high) of the order-statistics interval for the median, or None."""
    values = sorted(values)
    n = len(values)
    below = 0  # P(Binomial(n, 1/2) < k) for the current k
    k = 0
    while True:
        next_below = below + math.comb(n, k) / 2 ** n
        if next_below > (1 - CONFIDENCE) / 2:
            break
        below, k = next_below, k + 1
    if k == 0:
        return None
    return values[k - 1], values[n - k]


def show_time(ns):
    return "%.0f us" % (ns / 1e3) if ns < 10e6 else "%.1f ms" % (ns / 1e6)


def report(ratio):
    values = [a / b for a, b in ratio.pairs]
    interval = median_interval(values)
    sign = ">=" if ratio.at_least else "<="
    if interval is None:
        shown, verdict = "(too few pairs)", "unclear"
    else:
        low, high = interval
        good, bad = (low >= ratio.target, high < ratio.target) if ratio.at_least else \
                    (high <= ratio.target, low > ratio.target)
        verdict = "met" if good else "MISSED" if bad else "unclear"
        shown = "[%.2f, %.2f]" % (low, high)
    sides = "%s / %s" % (show_time(statistics.median(a for a, _ in ratio.pairs)),
                         show_time(statistics.median(b for _, b in ratio.pairs)))
    print("%-44s %7.2f  %-16s %s %-5s %-8s %5d  %s" % (
        ratio.label, statistics.median(values), shown, sign, ratio.target, verdict,
        len(ratio.pairs), sides))


def main():
    bench, folder = os.path.abspath(sys.argv[1]), sys.argv[2]
    pairs = int(os.environ.get("PAIRS", "100"))
    ratios = TARGETS + REFERENCE
    for ratio in ratios:
        if ratio.in_process:
            print("pairs in one process: %s" % ratio.label, flush=True)
            paired_in_process(bench, folder, ratio, pairs)
    paired_in_turns(bench, folder, [r for r in ratios if not r.in_process], pairs)

    print("\n== ratios: median of the per-pair ratios, 95% interval for it (order statistics)")
    print("%-44s %7s  %-16s %-8s %-8s %5s  %s" % ("", "median", "95% interval", "target", "verdict",
                                                 "pairs", "median times of the two sides"))
    for ratio in TARGETS:
        report(ratio)
    print("\n== for reference")
    for ratio in REFERENCE:
        report(ratio)


if __name__ == "__main__":
    main()
