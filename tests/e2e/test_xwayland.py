"""The line under XWayland, as on a Wayland desktop: weston's headless backend with its
XWayland module, and mutter as a headless Wayland compositor (GNOME's), each with Xwayland.
weston's X window manager places managed windows itself; the line and its bubble must land
exactly where the rules put them under both.

Both compositors pick the X display number themselves (the first one whose lock file they
can create) and say which: weston in its log, mutter in the DISPLAY (and XAUTHORITY: its
Xwayland wants a cookie) of the command it runs once Xwayland is up.
"""

import os
import re
import shutil
import unittest

from case_tables import case_per_entry
from line_model import BUBBLE_SIZE, LINE_THICKNESS, LineModel
from polling import eventually, wait_until
from program import Program
from screen import Screen
from x_session import Session

WIDTH, HEIGHT = 1280, 1024


class WestonSession(Session):
    def __init__(self, width, height):
        super().__init__(width, height, window_manager=None)

    def start(self):
        folder = self._runtime_dir()
        log = os.path.join(folder, "weston.log")
        env = dict(os.environ, XDG_RUNTIME_DIR=folder, HOME=folder)
        for name in ("DISPLAY", "WAYLAND_DISPLAY", "WAYLAND_SOCKET"):
            env.pop(name, None)
        weston = self._spawn(
            [
                "weston",
                "--backend=headless-backend.so",
                "--xwayland",
                "--socket=wayland-e2e",
                f"--width={self.width}",
                f"--height={self.height}",
                "--idle-time=0",
                f"--log={log}",
            ],
            env,
        )

        def listening():
            if weston.poll() is not None:
                raise AssertionError("weston ended at start-up")
            try:
                with open(log) as f:
                    found = re.search(r"xserver listening on display :(\d+)", f.read())
            except FileNotFoundError:
                return False
            if found:
                self.number = int(found.group(1))
                self.name = f":{self.number}"
            return bool(found)

        wait_until(listening, 10, "weston's X display")
        self.x = self._connect()  # weston starts Xwayland for this first client
        return self


class MutterWaylandSession(Session):
    """mutter --wayland --headless with one virtual monitor; it wants a session bus."""

    def __init__(self, width, height):
        super().__init__(width, height, window_manager=None)
        self.xauthority = None

    def start(self):
        folder = self._runtime_dir()
        told = os.path.join(folder, "x-display")
        self._start_bus()
        env = dict(self.desktop_env(), LIBGL_ALWAYS_SOFTWARE="1")
        for name in ("DISPLAY", "WAYLAND_DISPLAY", "WAYLAND_SOCKET", "XAUTHORITY"):
            env.pop(name, None)
        mutter = self._spawn(
            [
                "mutter",
                "--wayland",
                "--headless",
                "--virtual-monitor",
                f"{self.width}x{self.height}",
                "--",
                "sh",
                "-c",
                f'echo "$DISPLAY $XAUTHORITY" > {told}.new && mv {told}.new {told} && '
                "exec sleep 100000",
            ],
            env,
        )

        def told_us():
            if mutter.poll() is not None:
                raise AssertionError("mutter ended at start-up")
            try:
                with open(told) as f:
                    name, self.xauthority = f.read().split()
            except FileNotFoundError:
                return False
            self.name, self.number = name, int(name.lstrip(":"))
            return True

        wait_until(told_us, 20, "mutter's X display")
        self.x = self._connect()
        return self

    def env(self):
        env = super().env()
        if self.xauthority:
            env["XAUTHORITY"] = self.xauthority
        return env

    def _connect(self):
        """python-xlib reads the cookie's file from our own environment."""
        saved = os.environ.get("XAUTHORITY")
        os.environ["XAUTHORITY"] = self.xauthority
        try:
            return super()._connect()
        finally:
            if saved is None:
                del os.environ["XAUTHORITY"]
            else:
                os.environ["XAUTHORITY"] = saved


COMPOSITORS = {
    "weston": (WestonSession, ["weston", "Xwayland"]),
    "mutter": (MutterWaylandSession, ["mutter", "Xwayland", "dbus-daemon"]),
}


class LineUnderXWayland:
    """The case, run once per compositor by the classes below."""

    compositor = None

    @classmethod
    def setUpClass(cls):
        session_class, programs = COMPOSITORS[cls.compositor]
        missing = [p for p in programs if shutil.which(p) is None]
        if missing:
            raise unittest.SkipTest(f"not installed: {', '.join(missing)}")
        cls.session = session_class(WIDTH, HEIGHT)
        cls.addClassCleanup(cls.session.stop)
        cls.session.start()
        cls.screen = Screen(cls.session)

    def test_the_line_and_its_bubble_land_where_the_rules_put_them(self):
        screen = self.screen
        size = {False: (WIDTH, LINE_THICKNESS), True: (LINE_THICKNESS, HEIGHT)}
        for vertical, position in (
            (False, 500),
            (False, -20),
            (False, 1010),
            (True, 10),
            (True, 1279),
        ):
            with self.subTest(vertical=vertical, position=position):
                model = LineModel(vertical, (WIDTH, HEIGHT), position, "Way")
                p = Program(self.session, screen, "1" if vertical else "0", str(position), "Way")
                self.addCleanup(p.stop)
                p.wait_windows()
                want = ((*model.line(), *size[vertical]), (*model.bubble, *BUBBLE_SIZE))
                seen = eventually(lambda: (screen.rect(p.line), screen.rect(p.bubble)), want)
                self.assertEqual(seen, want)
                p.stop()


case_per_entry(globals(), LineUnderXWayland, COMPOSITORS, "compositor")

if __name__ == "__main__":
    unittest.main()
