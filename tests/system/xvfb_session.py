# SPDX-License-Identifier: MIT
"""A private Xvfb server and a few X helpers for tests and tools that drive
the real program: start the server on a free display, wait for a process's
window, close it politely with WM_DELETE_WINDOW, take a screenshot."""
import os
import shutil
import subprocess
import time


class XvfbSession:
    def __init__(self, size="1024x768x24"):
        if shutil.which("Xvfb") is None:
            raise RuntimeError("Xvfb is not installed")
        read_fd, write_fd = os.pipe()
        self.proc = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_fd), "-screen", "0", size, "-nolisten", "tcp"],
            pass_fds=(write_fd,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write_fd)
        with os.fdopen(read_fd) as f:
            number = f.readline().strip()
        if not number:
            self.proc.kill()
            raise RuntimeError("Xvfb did not start")
        self.display = ":" + number
        from Xlib import display as xdisplay  # python3-xlib
        self.x = xdisplay.Display(self.display)

    def env(self, **extra):
        env = dict(os.environ)
        env["DISPLAY"] = self.display
        env.pop("WAYLAND_DISPLAY", None)
        env["QT_QPA_PLATFORM"] = "xcb"
        env["DBUS_SESSION_BUS_ADDRESS"] = "unix:path=/nonexistent"
        env.update(extra)
        return env

    def find_window(self, pid, timeout=20.0, name=None):
        """The first mapped top-level window of process pid (by _NET_WM_PID),
        with the title name when one is given."""
        net_wm_pid = self.x.intern_atom("_NET_WM_PID")
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            for w in self.x.screen().root.query_tree().children:
                try:
                    prop = w.get_full_property(net_wm_pid, 0)
                    if (prop and prop.value[0] == pid and w.get_attributes().map_state == 2
                            and (name is None or self.window_title(w) == name)):
                        return w
                except Exception:  # window went away while we looked
                    pass
            time.sleep(0.05)
        raise TimeoutError("no window %sof process %d appeared"
                           % ("" if name is None else "\"%s\" " % name, pid))

    def window_title(self, window):
        """The window's title (_NET_WM_NAME in UTF-8, else WM_NAME)."""
        prop = window.get_full_property(self.x.intern_atom("_NET_WM_NAME"),
                                        self.x.intern_atom("UTF8_STRING"))
        if prop:
            value = prop.value
            return value.decode("utf-8") if isinstance(value, bytes) else str(value)
        return window.get_wm_name()

    def close_window(self, window):
        """Asks the window to close, as a window manager's close button does."""
        from Xlib import X
        from Xlib.protocol import event
        protocols = self.x.intern_atom("WM_PROTOCOLS")
        delete = self.x.intern_atom("WM_DELETE_WINDOW")
        ev = event.ClientMessage(window=window, client_type=protocols,
                                 data=(32, [delete, X.CurrentTime, 0, 0, 0]))
        window.send_event(ev, event_mask=X.NoEventMask)
        self.x.flush()

    def screenshot(self, path, window=None):
        """The whole screen, or only window, as an image file."""
        target = "root" if window is None else hex(window.id)
        subprocess.run(["import", "-display", self.display, "-window", target, path], check=True)

    def stop(self):
        try:
            self.x.close()
        except Exception:
            pass
        self.proc.terminate()
        self.proc.wait(timeout=10)
