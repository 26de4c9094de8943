# SPDX-License-Identifier: MIT
"""Starts the Windows program (formkeeper.exe) for real under wine and a
private Xvfb server, in temporary folders, and checks what it writes to the
state file: closed politely (WM_DELETE_WINDOW, which wine turns into
WM_CLOSE), at the end of the session (wineboot --end-session), after a save
that failed (the error box, the window staying open), and with saved state
that must come back as it was, in code pages 1252 and 950.

usage: real_window_windows_test.py [--screenshot PNG] PROGRAM.exe
           UNTOUCHED_LINES WINE_PREFIX
The programs run through cmake/wine-run.sh in WINE_PREFIX, a prefix no other
program uses meanwhile: the test ends its sessions. With --screenshot the
window, its Chinese captions shown, is saved as PNG. Exit code 77 means the
test could not run here (no Xvfb or python3-xlib)."""
import os
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
WINE_RUN = os.path.join(HERE, "..", "..", "cmake", "wine-run.sh")
WINESERVER = "/usr/lib/wine/wineserver"

failures = []
WESTERN = "en_US.UTF-8"   # code page 1252
CHINESE = "zh_TW.UTF-8"   # code page 950 (Big5)


def check(cond, what):
    print(("ok   " if cond else "FAIL ") + what)
    if not cond:
        failures.append(what)


def state_file_bytes(lines):
    """The state file under an ANSI code page: the lines in CR LF, no mark."""
    return b"".join(line + b"\r\n" for line in lines)


def application_title(program):
    """The title the program's boxes carry: its file name cut at the first
    ".", every character after the first lower-cased."""
    name = os.path.basename(program).split(".")[0]
    return name[:1] + name[1:].lower()


class Program:
    """formkeeper.exe started in a folder, with its main window found."""

    def __init__(self, session, launcher, exe, folder, locale):
        self.session = session
        self.launcher = launcher
        self.env = session.env(LANG=locale, LC_ALL=locale)
        self.proc = subprocess.Popen(launcher + [exe], cwd=folder, env=self.env,
                                     stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
        try:
            # The first start in a new wine prefix takes a while.
            self.window = session.find_window(self.proc.pid, timeout=60, name="frmMain")
        except Exception:
            self.kill()
            raise
        time.sleep(0.3)  # let the first paint finish

    def close(self):
        self.session.close_window(self.window)

    def end_session(self):
        subprocess.run(self.launcher + ["wineboot", "--end-session"], env=self.env,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=60)

    def wait(self):
        """The exit code, None when the program is still running after a
        while."""
        try:
            out, _ = self.proc.communicate(timeout=30)
        except subprocess.TimeoutExpired:
            return None
        if out:
            print(out.decode(errors="replace").rstrip())
        return self.proc.returncode

    def running(self):
        return self.proc.poll() is None

    def kill(self):
        self.proc.kill()
        self.proc.communicate()


def end_wine_session(prefix):
    """Waits until the wine session of prefix (if any) has ended: its server
    leaves a few seconds after its last program."""
    if os.path.isdir(prefix):
        subprocess.run([WINESERVER, "-w"], env=dict(os.environ, WINEPREFIX=prefix), timeout=60)


def read(folder):
    path = os.path.join(folder, "WXYZ.TXT")
    return open(path, "rb").read() if os.path.exists(path) else None


def write(folder, data):
    with open(os.path.join(folder, "WXYZ.TXT"), "wb") as f:
        f.write(data)


def main(argv):
    screenshot = None
    if argv[:1] == ["--screenshot"]:
        screenshot, argv = os.path.abspath(argv[1]), argv[2:]
    exe = os.path.abspath(argv[0])
    with open(argv[1], "rb") as f:
        lines = f.read().splitlines()
    prefix = os.path.abspath(argv[2])
    launcher = [os.path.abspath(WINE_RUN), prefix]
    untouched = state_file_bytes(lines)
    title = application_title(exe)

    try:
        from xvfb_session import XvfbSession
        session = XvfbSession()
    except (ImportError, RuntimeError) as e:
        print("skipped: %s" % e)
        return 77
    # A wine session draws its desktop on the display it started with, as
    # long as it runs: one from an earlier run ends before this display is
    # used, and this run's ends before its display goes.
    end_wine_session(prefix)
    try:
        # Untouched, closed with the close button: the 19 lines, in the
        # ANSI code page without a mark, as on every platform.
        with tempfile.TemporaryDirectory() as folder:
            program = Program(session, launcher, exe, folder, WESTERN)
            program.close()
            rc = program.wait()
            check(rc == 0, "close button: the program exits with 0 (got %s)" % rc)
            check(read(folder) == untouched, "close button: the untouched state is written")

        # Saved state comes back and is written again as it was, text of
        # the code page included.
        for locale, text in ((WESTERN, "café".encode("cp1252")),
                             (CHINESE, "數量".encode("big5"))):
            with tempfile.TemporaryDirectory() as folder:
                saved = untouched.replace(b"EDIT1=Edit1", b'EDIT1="Hello, world"') \
                                 .replace(b"EDIT5=Edit5", b"EDIT5=" + text) \
                                 .replace(b"CHECKBOX2=0", b"CHECKBOX2=1") \
                                 .replace(b"EDIT6=2", b"EDIT6=7") \
                                 .replace(b"GGG;-1", b"GGG;2")
                write(folder, saved)
                program = Program(session, launcher, exe, folder, locale)
                if screenshot and locale == CHINESE:
                    session.screenshot(screenshot, program.window)
                    print("screenshot: %s" % screenshot)
                program.close()
                rc = program.wait()
                check(rc == 0 and read(folder) == saved,
                      "%s: a saved state survives a start and a close" % locale)

        # The session ends while the window is open: saved as a close does.
        with tempfile.TemporaryDirectory() as folder:
            program = Program(session, launcher, exe, folder, WESTERN)
            program.end_session()
            rc = program.wait()
            check(rc == 0, "session end: the program exits with 0 (got %s)" % rc)
            check(read(folder) == untouched, "session end: the untouched state is written")

        # A read-only state file: the close shows the error box and the
        # window stays; once the file may be written, the next close saves
        # (dropping the line no control claims).
        with tempfile.TemporaryDirectory() as folder:
            old = untouched + b"UNKNOWN=1\r\n"
            write(folder, old)
            os.chmod(os.path.join(folder, "WXYZ.TXT"), 0o444)
            program = Program(session, launcher, exe, folder, WESTERN)
            program.close()
            try:
                box = session.find_window(program.proc.pid, timeout=20, name=title)
            except TimeoutError:
                box = None
            check(box is not None, "failed save: the error box titled \"%s\" shows" % title)
            check(program.running() and read(folder) == old,
                  "failed save: the window stays open, the file as it was")
            if box is not None:
                session.close_window(box)  # the box's OK
            os.chmod(os.path.join(folder, "WXYZ.TXT"), 0o644)
            time.sleep(0.5)
            program.close()
            rc = program.wait()
            if rc is None:
                program.kill()
            check(rc == 0 and read(folder) == untouched,
                  "failed save: the next close saves and ends the program")
    finally:
        end_wine_session(prefix)
        session.stop()
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
