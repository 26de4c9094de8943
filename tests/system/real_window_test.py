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

UNTOUCHED = (
    b"\xef\xbb\xbf"
    b"PAGECONTROLA=2\r\nEDIT1=Edit1\r\nRADIOGROUP1=AAA,BBB,CCC,DDD,EEE,FFF,GGG;-1\r\n"
    b"CHECKBOX1=0\r\nLISTBOX1=1,2,3,4,5,6;-1\r\nCOMBOBOX1=A,B,C,D,E,F;-1\r\n"
    b"PAGECONTROL1=1\r\nPAGECONTROL2=-1\r\nPAGECONTROL3=0\r\nEDIT4=Edit4\r\n"
    b"PAGECONTROL4=-1\r\nCOMBOBOX2=AA,BB,CC,DD,EE,FF,GG,HH;-1\r\n"
    b"LISTBOX2=A1,B1,C1,D1,E1,F1,G1;-1\r\nEDIT2=Edit2\r\nPAGECONTROL5=1\r\n"
    b"EDIT3=Edit3\r\nEDIT5=Edit5\r\nEDIT6=2\r\nCHECKBOX2=0\r\n")

failures = []


def check(cond, what):
    print(("ok   " if cond else "FAIL ") + what)
    if not cond:
        failures.append(what)


def run_once(session, exe, folder, stop):
    """Starts the program in folder, waits for its window, stops it with
    stop(proc, window) and returns (exit code, bytes of WXYZ.TXT or None)."""
    proc = subprocess.Popen([exe], cwd=folder, env=session.env(),
                            stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
    try:
        window = session.find_window(proc.pid)
        time.sleep(0.2)  # let the first paint finish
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
                rc, data = run_once(session, exe, folder, stop)
                check(rc == 0, "%s: program exits with 0 (got %s)" % (name, rc))
                check(data == UNTOUCHED, "%s: first run writes the untouched state" % name)

        # Saved state comes back and is written again as it was.
        with tempfile.TemporaryDirectory() as folder:
            saved = UNTOUCHED.replace(b"EDIT1=Edit1", b'EDIT1="Hello, world"') \
                             .replace(b"CHECKBOX2=0", b"CHECKBOX2=1") \
                             .replace(b"EDIT6=2", b"EDIT6=7")
            with open(os.path.join(folder, "WXYZ.TXT"), "wb") as f:
                f.write(saved)
            rc, data = run_once(session, exe, folder, polite)
            check(rc == 0 and data == saved, "a saved state survives a start and a close")
    finally:
        session.stop()
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
