# SPDX-License-Identifier: MIT
"""Speed ratios from interleaved pairs, shared by the benchmark drivers.

A ratio compares two operations of a benchmark program (keeper_bench,
binding_bench) timed in pairs, one run of each, the order swapped every
pair, and is reported as the median of the per-pair ratios with a 95%
interval for it: a slow or fast spell of the machine falls on both sides of
the pairs it meets, and a few odd pairs move neither the median nor the
interval's bounds much, so one noisy run cannot flip a verdict.

The programs time the pairs in one of two ways, both driven from here:
- in one process (PROGRAM --paired=A,B --pairs=N --warmup=W, which prints a
  line "A,B" and then one line "a_ns,b_ns" per pair), where neither side
  leaves anything behind that would slow the other;
- in two processes taking turns (PROGRAM --turns=A: prints "ready", then
  runs A once for each line read and prints its nanoseconds), where one
  side's leftovers in the heap or the caches would distort the other. The
  pairs of all ratios measured this way are interleaved, so a spell of load
  is spread over all of them.
Each side first runs WARMUP untimed operations, so that the timed ones
replace an existing file as every save but the first does.

The interval is the distribution-free interval for the median from order
statistics: with the n ratios sorted, [x(k), x(n+1-k)] for the largest k
with P(Binomial(n, 1/2) < k) <= 2.5%, which covers the median of the ratios'
distribution with at least 95% probability whatever that distribution is
(it needs n >= 6). A verdict is "met" when the whole interval is on the
target's side, "MISSED" when the whole interval is on the wrong side,
"unclear" otherwise.
"""
import math
import os
import statistics
import subprocess

WARMUP = 2
CONFIDENCE = 0.95


class Ratio:
    """numerator / denominator, two operations of a benchmark program.

    target: the bound the ratio must keep, None for a ratio shown for
    reference only; at_least: whether the ratio must be at least the target
    (else at most); in_process: timed in one process, else in turns."""

    def __init__(self, label, numerator, denominator, target, at_least, in_process):
        self.label = label
        self.numerator = numerator
        self.denominator = denominator
        self.target = target
        self.at_least = at_least
        self.in_process = in_process
        self.pairs = []  # (numerator ns, denominator ns)


def parse_pairs(text):
    """The pairs of nanoseconds printed by a program's --paired mode."""
    return [tuple(int(ns) for ns in line.split(",")) for line in text.split()[1:]]


def paired_in_process(program, folder, ratio, pairs, extra_args=()):
    out = subprocess.run([program, "--paired=%s,%s" % (ratio.numerator, ratio.denominator),
                          "--pairs=%d" % pairs, "--warmup=%d" % WARMUP, *extra_args],
                         env=dict(os.environ, FORMKEEPER_BENCH_DIR=folder),
                         check=True, capture_output=True, text=True).stdout
    ratio.pairs = parse_pairs(out)


class Turns:
    """A benchmark process that runs its operation once per turn."""

    def __init__(self, program, folder, name):
        self.name = name
        self.program = os.path.basename(program)
        self.process = subprocess.Popen([program, "--turns=" + name], stdin=subprocess.PIPE,
                                        stdout=subprocess.PIPE, text=True,
                                        env=dict(os.environ, FORMKEEPER_BENCH_DIR=folder))

    def wait_ready(self):
        line = self.process.stdout.readline()
        if line != "ready\n":
            raise RuntimeError("%s --turns=%s did not start: %r" % (self.program, self.name, line))

    def turn(self):
        self.process.stdin.write("\n")
        self.process.stdin.flush()
        line = self.process.stdout.readline()
        if not line:
            raise RuntimeError("%s --turns=%s stopped" % (self.program, self.name))
        return int(line)

    def close(self):
        self.process.stdin.close()
        if self.process.wait() != 0:
            raise RuntimeError("%s --turns=%s failed" % (self.program, self.name))


def paired_in_turns(program, folder, ratios, pairs):
    sides = {ratio: (Turns(program, folder, ratio.numerator),
                     Turns(program, folder, ratio.denominator))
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


def show_load(when):
    """Prints the machine's load: pairs cancel what load does to both sides
    alike, not what it does to one (writes of others slow each flush)."""
    with open("/proc/loadavg") as loadavg:
        load = " ".join(loadavg.read().split()[:3])
    try:
        with open("/proc/pressure/io") as pressure:
            io = pressure.readline().strip()
    except OSError:
        io = "unknown"
    print("== load %s: %s (1, 5, 15 min); I/O pressure: %s" % (when, load, io), flush=True)


def measure(program, folder, ratios, pairs):
    """Fills the pairs of every ratio: those in one process first, one
    after the other, then all those in turns together."""
    for ratio in ratios:
        if ratio.in_process:
            print("pairs in one process: %s" % ratio.label, flush=True)
            paired_in_process(program, folder, ratio, pairs)
    in_turns = [ratio for ratio in ratios if not ratio.in_process]
    if in_turns:
        paired_in_turns(program, folder, in_turns, pairs)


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


def verdict(ratio, interval):
    if ratio.target is None:
        return "-"
    if interval is None:
        return "unclear"
    low, high = interval
    good, bad = (low >= ratio.target, high < ratio.target) if ratio.at_least else \
                (high <= ratio.target, low > ratio.target)
    return "met" if good else "MISSED" if bad else "unclear"


def show_time(ns):
    return "%.0f us" % (ns / 1e3) if ns < 10e6 else "%.1f ms" % (ns / 1e6)


HEADER = "%-50s %7s  %-16s %-8s %-8s %5s  %s" % (
    "", "median", "95% interval", "target", "verdict", "pairs", "median times of the two sides")


def report(ratio):
    """Prints one line: the median ratio, its interval, the verdict."""
    values = [a / b for a, b in ratio.pairs]
    interval = median_interval(values)
    shown = "(too few pairs)" if interval is None else "[%.2f, %.2f]" % interval
    target = "-" if ratio.target is None else \
        "%s %s" % (">=" if ratio.at_least else "<=", ratio.target)
    sides = "%s / %s" % (show_time(statistics.median(a for a, _ in ratio.pairs)),
                         show_time(statistics.median(b for _, b in ratio.pairs)))
    print("%-50s %7.2f  %-16s %-8s %-8s %5d  %s" % (
        ratio.label, statistics.median(values), shown, target, verdict(ratio, interval),
        len(ratio.pairs), sides))
