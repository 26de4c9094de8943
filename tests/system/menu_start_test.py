# SPDX-License-Identifier: MIT
"""Starts the program the way a desktop menu does, from the Exec line of its
installed desktop entry, in a temporary folder under a private Xvfb server;
takes a screenshot once its window is up, closes the window politely and
checks that the untouched window's state file was written in that folder.
Usage: menu_start_test.py DESKTOP_FILE SCREENSHOT.png. Exit code 77 means
the test could not run here (no Xvfb or python3-xlib)."""
import configparser
import os
import shlex
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from real_window_test import run_once, untouched_state  # noqa: E402


def menu_command(desktop_file):
    """The Exec line as an argument list, without field codes (%f, %U...)."""
    entry = configparser.ConfigParser(interpolation=None)
    entry.optionxform = str
    entry.read(desktop_file, encoding="utf-8")
    words = shlex.split(entry["Desktop Entry"]["Exec"])
    return [w for w in words if not (len(w) == 2 and w.startswith("%"))]


def window_shows_something(screenshot, geometry):
    """True when the window's area of the screenshot is not one flat colour."""
    crop = "%dx%d+%d+%d" % (geometry.width, geometry.height, geometry.x, geometry.y)
    out = subprocess.run(["/usr/bin/convert", screenshot, "-crop", crop, "-format",
                          "%[fx:standard_deviation]", "info:"],
                         capture_output=True, text=True, check=True).stdout
    return float(out) > 0.01


def main():
    desktop_file, screenshot = sys.argv[1], os.path.abspath(sys.argv[2])
    command = menu_command(desktop_file)
    print("menu command: %s (%s)" % (" ".join(command), shutil.which(command[0])))
    try:
        from xvfb_session import XvfbSession
        session = XvfbSession()
    except (ImportError, RuntimeError) as e:
        print("skipped: %s" % e)
        return 77
    failures = []
    try:
        with tempfile.TemporaryDirectory() as folder:
            def look_then_close(proc, window):
                geometry = window.get_geometry()
                print("window: %dx%d at %d,%d" % (geometry.width, geometry.height,
                                                  geometry.x, geometry.y))
                session.screenshot(screenshot)
                if not window_shows_something(screenshot, geometry):
                    failures.append("the window's area of the screenshot is blank")
                session.close_window(window)

            rc, data = run_once(session, command, folder, look_then_close, settle=0.5)
            if rc != 0:
                failures.append("the program exited with %s" % rc)
            if data != untouched_state():
                failures.append("closing the window did not write the untouched state "
                                "file in the start folder (got %r)" % data)
    finally:
        session.stop()
    for f in failures:
        print("FAIL " + f)
    if not failures:
        print("ok   started from the menu command, showed its window (%s), "
              "wrote WXYZ.TXT on close" % screenshot)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
