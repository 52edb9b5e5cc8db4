"""The line under XWayland, as on a Wayland desktop: weston's headless backend with its
XWayland module, whose X window manager places managed windows itself. The line and its
bubble must land exactly where the rules put them.

weston picks the X display number itself (the first one whose lock file it can create) and
starts Xwayland on the first X client; it writes the number to its log, which is where the
session learns it.
"""

import os
import re
import shutil
import subprocess
import unittest

import e2e_fixture as fx
from line_model import LineModel

WIDTH, HEIGHT = 1280, 1024


class WestonSession(fx.Session):
    def __init__(self, width, height):
        super().__init__(width, height, window_manager=None)

    def start(self):
        folder = self._runtime_dir()
        log = os.path.join(folder, "weston.log")
        env = dict(os.environ, XDG_RUNTIME_DIR=folder, HOME=folder)
        for name in ("DISPLAY", "WAYLAND_DISPLAY", "WAYLAND_SOCKET"):
            env.pop(name, None)
        self._procs.append(subprocess.Popen(
            ["weston", "--backend=headless-backend.so", "--xwayland", "--socket=wayland-e2e",
             f"--width={self.width}", f"--height={self.height}", "--idle-time=0",
             f"--log={log}"], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
            preexec_fn=fx._die_with_parent))

        def listening():
            if self._procs[0].poll() is not None:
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
        fx.wait_until(listening, 10, "weston's X display")
        self.x = self._connect()  # weston starts Xwayland for this first client
        return self


def setUpModule():
    global SESSION, SCREEN
    if shutil.which("weston") is None or shutil.which("Xwayland") is None:
        raise unittest.SkipTest("weston or Xwayland is not installed")
    SESSION = WestonSession(WIDTH, HEIGHT)
    unittest.addModuleCleanup(SESSION.stop)
    SESSION.start()
    SCREEN = fx.Screen(SESSION)


class LineUnderXWayland(unittest.TestCase):
    def test_the_line_and_its_bubble_land_where_the_rules_put_them(self):
        size = {False: (WIDTH, fx.LINE_THICKNESS), True: (fx.LINE_THICKNESS, HEIGHT)}
        for vertical, position in ((False, 500), (False, -20), (False, 1010), (True, 10),
                                   (True, 1279)):
            with self.subTest(vertical=vertical, position=position):
                model = LineModel(vertical, (WIDTH, HEIGHT), position, "Way")
                p = fx.Program(SESSION, SCREEN, "1" if vertical else "0", str(position), "Way")
                self.addCleanup(p.stop)
                p.wait_windows()
                want = ((*model.line(), *size[vertical]), (*model.bubble, *fx.BUBBLE_SIZE))
                seen = fx.eventually(lambda: (SCREEN.rect(p.line), SCREEN.rect(p.bubble)), want)
                self.assertEqual(seen, want)
                p.stop()


if __name__ == "__main__":
    unittest.main()
