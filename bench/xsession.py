"""A private X server (Xvfb) with openbox, started and stopped by process id, and the
environment of the programs run on it (their fonts among it)."""

import os
import select
import subprocess
import tempfile
import time

from Xlib import display as xdisplay

import fonts

HERE = os.path.dirname(os.path.abspath(__file__))


class XSession:
    def __init__(self, width, height, font_choice="all"):
        self.width = width
        self.height = height
        self.font_choice = font_choice
        self.font_env = {}
        self.name = None  # the display the server chose, once started
        self.server = None
        self.wm = None
        self.runtime_dir = None

    def __enter__(self):
        self.start()
        return self

    def __exit__(self, *exc):
        self.stop()

    def start(self):
        read_end, write_end = os.pipe()
        self.server = subprocess.Popen(
            [
                "Xvfb",
                "-screen",
                "0",
                f"{self.width}x{self.height}x24",
                "-nolisten",
                "tcp",
                "-noreset",
                "-displayfd",
                str(write_end),
            ],
            pass_fds=[write_end],
            stdout=subprocess.DEVNULL,
            stderr=subprocess.DEVNULL,
        )
        os.close(write_end)
        # Xvfb writes its display number once it accepts connections.
        ready, _, _ = select.select([read_end], [], [], 10)
        answer = os.read(read_end, 64) if ready else b""
        os.close(read_end)
        if not answer.strip():
            self.stop()
            raise RuntimeError("Xvfb did not start")
        self.name = f":{int(answer.strip())}"
        self.runtime_dir = tempfile.TemporaryDirectory(prefix="guideline-bench-")
        self.font_env = fonts.environment(self.font_choice, self.runtime_dir.name)
        self.wm = subprocess.Popen(
            ["openbox", "--sm-disable", "--config-file", os.path.join(HERE, "openbox-rc.xml")],
            env=self.environment(),
            stdout=subprocess.DEVNULL,
            stderr=subprocess.DEVNULL,
        )
        self._wait_for_window_manager()

    def _wait_for_window_manager(self):
        d = xdisplay.Display(self.name)
        try:
            check = d.intern_atom("_NET_SUPPORTING_WM_CHECK")
            deadline = time.monotonic() + 10
            while d.screen().root.get_full_property(check, 0) is None:
                if time.monotonic() > deadline or self.wm.poll() is not None:
                    raise RuntimeError("openbox did not start")
                time.sleep(0.02)
        finally:
            d.close()

    def environment(self):
        env = dict(os.environ)
        env["DISPLAY"] = self.name
        env["QT_QPA_PLATFORM"] = "xcb"
        if self.runtime_dir:
            env["XDG_RUNTIME_DIR"] = self.runtime_dir.name
        env.update(self.font_env)
        env.pop("WAYLAND_DISPLAY", None)
        env.pop("SESSION_MANAGER", None)
        return env

    def stop(self):
        for proc in (self.wm, self.server):
            if proc and proc.poll() is None:
                proc.terminate()
                try:
                    proc.wait(5)
                except subprocess.TimeoutExpired:
                    proc.kill()
                    proc.wait()
        self.wm = self.server = None
        if self.runtime_dir:
            self.runtime_dir.cleanup()
            self.runtime_dir = None
