# SPDX-License-Identifier: MIT
"""Starts the built program for real under a private Xvfb server, in a
temporary folder, and checks the state file it writes when it is closed
politely (WM_DELETE_WINDOW) and when it receives SIGTERM. Exit code 77 means
the test could not run here (no Xvfb or python3-xlib)."""
import os
import signal
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

failures = []


def untouched_state():
    """The state file of the window closed untouched, under the UTF-8 locale
    the program runs with here: the mark, then the shared entries."""
    path = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "data",
                        "untouched_state.txt")
    with open(path, "rb") as f:
        return b"\xef\xbb\xbf" + f.read()


def check(cond, what):
    print(("ok   " if cond else "FAIL ") + what)
    if not cond:
        failures.append(what)


def run_once(session, command, folder, stop, settle=0.2):
    """Starts the program (command: its argument list) in folder, waits for
    its window and settle seconds for the first paint, stops it with
    stop(proc, window) and returns (exit code, bytes of WXYZ.TXT or None)."""
    proc = subprocess.Popen(command, cwd=folder, env=session.env(),
                            stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
    try:
        window = session.find_window(proc.pid)
        time.sleep(settle)
        stop(proc, window)
        out, _ = proc.communicate(timeout=20)
    except Exception:
        proc.kill()
        out, _ = proc.communicate()
        print(out.decode(errors="replace"))
        raise
    if out:
        print(out.decode(errors="replace").rstrip())
    path = os.path.join(folder, "WXYZ.TXT")
    data = open(path, "rb").read() if os.path.exists(path) else None
    return proc.returncode, data


def main():
    exe = os.path.abspath(sys.argv[1])
    untouched = untouched_state()
    try:
        from xvfb_session import XvfbSession
        session = XvfbSession()
    except (ImportError, RuntimeError) as e:
        print("skipped: %s" % e)
        return 77
    try:
        polite = lambda proc, w: session.close_window(w)
        term = lambda proc, w: proc.send_signal(signal.SIGTERM)
        hup = lambda proc, w: proc.send_signal(signal.SIGHUP)

        for name, stop in (("close button", polite), ("SIGTERM", term), ("SIGHUP", hup)):
            with tempfile.TemporaryDirectory() as folder:
                rc, data = run_once(session, [exe], folder, stop)
                check(rc == 0, "%s: program exits with 0 (got %s)" % (name, rc))
                check(data == untouched, "%s: first run writes the untouched state" % name)

        # Saved state comes back and is written again as it was.
        with tempfile.TemporaryDirectory() as folder:
            saved = untouched.replace(b"EDIT1=Edit1", b'EDIT1="Hello, world"') \
                             .replace(b"CHECKBOX2=0", b"CHECKBOX2=1") \
                             .replace(b"EDIT6=2", b"EDIT6=7")
            with open(os.path.join(folder, "WXYZ.TXT"), "wb") as f:
                f.write(saved)
            rc, data = run_once(session, [exe], folder, polite)
            check(rc == 0 and data == saved, "a saved state survives a start and a close")
    finally:
        session.stop()
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
