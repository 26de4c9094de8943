# SPDX-License-Identifier: MIT
"""Start-up benchmark of the program against a bare Qt window.

Runs the probe (bench/startup/startup_probe) alternately in its two modes,
'form' (the real main window: keeper created, state file read and applied,
window shown) and 'bare' (plain Qt widgets of the same tree, no file work),
each in a fresh process, interleaved so both see the same machine load. For
each run it records the time from just before the process is spawned to the
first paint of the window, the time the close takes (for the form: its
crash-safe save), and the peak resident memory. It prints medians and the
ratios the targets talk about, next to the cost of one write + fdatasync +
rename of a state-file-sized file in the same folder.

usage: run_startup_bench.py PROBE [RUNS] [--offscreen]"""
import os
import statistics
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "system"))

STATE = (b"\xef\xbb\xbfPAGECONTROLA=2\r\nEDIT1=\"Hello, world\"\r\n"
         b"RADIOGROUP1=AAA,BBB,CCC,DDD,EEE,FFF,GGG;2\r\nCHECKBOX1=1\r\nLISTBOX1=1,2,3,4,5,6;3\r\n"
         b"COMBOBOX1=A,B,C,D,E,F;1\r\nPAGECONTROL1=1\r\nPAGECONTROL2=-1\r\nPAGECONTROL3=0\r\n"
         b"EDIT4=Edit4\r\nPAGECONTROL4=-1\r\nCOMBOBOX2=AA,BB,CC,DD,EE,FF,GG,HH;-1\r\n"
         b"LISTBOX2=A1,B1,C1,D1,E1,F1,G1;4\r\nEDIT2=Edit2\r\nPAGECONTROL5=1\r\nEDIT3=Edit3\r\n"
         b"EDIT5=Edit5\r\nEDIT6=7\r\nCHECKBOX2=1\r\n")


def run_probe(probe, mode, folder, env):
    with open(os.path.join(folder, "WXYZ.TXT"), "wb") as f:
        f.write(STATE)
    start = time.monotonic_ns()
    proc = subprocess.Popen([probe, mode], cwd=folder, env=env, stdout=subprocess.PIPE,
                            stderr=subprocess.DEVNULL)
    out = proc.stdout.read().decode()
    _, status, usage = os.wait4(proc.pid, 0)
    if status != 0:
        raise RuntimeError("probe %s failed: %s" % (mode, out))
    values = dict(line.split("=", 1) for line in out.split() if "=" in line)
    return {"show_ms": (int(values["shown_ns"]) - start) / 1e6,
            "close_ms": int(values["close_ns"]) / 1e6,
            "save_ms": int(values.get("save_ns", 0)) / 1e6,
            "rss_kb": usage.ru_maxrss}


def fsync_cost_ms(folder, runs=30):
    samples = []
    for _ in range(runs):
        t0 = time.monotonic_ns()
        tmp = os.path.join(folder, ".bench.tmp")
        fd = os.open(tmp, os.O_WRONLY | os.O_CREAT | os.O_TRUNC, 0o644)
        os.write(fd, STATE)
        os.fdatasync(fd)
        os.close(fd)
        os.rename(tmp, os.path.join(folder, "fsync.bench"))
        samples.append((time.monotonic_ns() - t0) / 1e6)
    return statistics.median(samples)


def main():
    args = [a for a in sys.argv[1:] if not a.startswith("--")]
    probe = os.path.abspath(args[0])
    runs = int(args[1]) if len(args) > 1 else 20
    session = None
    if "--offscreen" in sys.argv:
        env = dict(os.environ, QT_QPA_PLATFORM="offscreen")
        where = "offscreen"
    else:
        from xvfb_session import XvfbSession
        session = XvfbSession()
        env = session.env()
        where = "Xvfb " + session.display
    results = {"form": [], "bare": []}
    with tempfile.TemporaryDirectory(dir=os.getcwd()) as folder:
        fs = subprocess.run(["stat", "-f", "-c", "%T", folder], capture_output=True,
                            text=True).stdout.strip()
        for mode in ("bare", "form"):  # warm the caches once
            run_probe(probe, mode, folder, env)
        for _ in range(runs):
            for mode in ("bare", "form"):
                results[mode].append(run_probe(probe, mode, folder, env))
        fsync = fsync_cost_ms(folder)
    if session:
        session.stop()

    def med(mode, key):
        return statistics.median(r[key] for r in results[mode])

    def peak(mode):
        return max(r["rss_kb"] for r in results[mode])

    print("start-up benchmark: %d interleaved runs each, %s, folder on %s" % (runs, where, fs))
    print("%-6s %12s %12s %14s" % ("", "show (ms)", "close (ms)", "peak RSS (KB)"))
    for mode in ("bare", "form"):
        print("%-6s %12.2f %12.2f %14d" % (mode, med(mode, "show_ms"), med(mode, "close_ms"),
                                           peak(mode)))
    show_ratio = med("form", "show_ms") / med("bare", "show_ms")
    rss_ratio = peak("form") / peak("bare")
    close_extra = med("form", "close_ms") - med("bare", "close_ms")
    print("show ratio form/bare:   %.3fx (target <= 1.10x)" % show_ratio)
    print("peak memory form/bare:  %.3fx (target <= 1.05x)" % rss_ratio)
    print("close adds:             %.2f ms; the keeper's save alone: %.2f ms;"
          " one write+fdatasync+rename: %.2f ms" % (close_extra, med("form", "save_ms"), fsync))


if __name__ == "__main__":
    main()
