"""The screen changing size while the line runs: the next use of the screen size (a menu
move, a typed coordinate's clamp, a wrap-around) takes the new size. Xvfb cannot change
its size, so this suite runs Xorg with the dummy driver (tests/e2e/xorg-dummy.conf), which
needs root."""

import os
import subprocess
import unittest

import e2e_fixture as fx
from line_model import LineModel
from user_actions import User

START_SIZE = (1024, 768)  # the first mode in xorg-dummy.conf
CONFIG = os.path.join(os.path.dirname(os.path.abspath(__file__)), "xorg-dummy.conf")


class XorgSession(fx.Session):
    def server_command(self, displayfd):
        return ["Xorg", "-displayfd", str(displayfd), "-config", CONFIG, "-noreset",
                "-nolisten", "tcp", "-logfile", os.path.join(self._runtime_dir(), "xorg.log")]

    def resize(self, size):
        subprocess.run(["xrandr", "--output", "DUMMY0", "--mode", f"{size[0]}x{size[1]}"],
                       env=self.env(), check=True)
        root = self.x.screen().root
        fx.wait_until(lambda: (root.get_geometry().width, root.get_geometry().height) == size,
                      5, f"the screen to become {size}")
        self.width, self.height = size


def setUpModule():
    global SESSION, SCREEN
    if os.geteuid() != 0:
        raise RuntimeError("Xorg with the dummy driver needs root")
    SESSION = XorgSession(*START_SIZE)
    unittest.addModuleCleanup(SESSION.stop)
    SESSION.start()
    SCREEN = fx.Screen(SESSION)


class ScreenSizeChange(unittest.TestCase):
    def test_the_next_use_of_the_screen_size_takes_the_new_size(self):
        cases = [
            # vertical, start position, new screen size, actions, position afterwards
            (False, 200, (800, 600), [("end",)], 597),
            (False, 200, (800, 600), [("centre",)], 300),
            (False, 200, (800, 600), [("typed", "5000")], 600),
            (False, 5, (800, 600), [("key", "Up")], 600),  # the old size gave 768
            (False, 5, (800, 600), [("key", "Up"), ("key", "Down")], 0),  # 610 > 600
            (False, 700, (1280, 1024), [("key", "Down"), ("key", "Down")], 720),  # no wrap
            (False, 200, (1280, 1024), [("end",)], 1021),
            (True, 400, (800, 600), [("end",)], 797),
            (True, 400, (800, 600), [("typed", "5000")], 794),
            (True, 1015, (1280, 1024), [("key", "Right")] * 2, 1035),  # no wrap
            (True, 400, (1280, 1024), [("centre",)], 640),
        ]
        for vertical, position, size, actions, after in cases:
            with self.subTest(vertical=vertical, position=position, size=size, actions=actions):
                SESSION.resize(START_SIZE)
                program = fx.Program(SESSION, SCREEN, str(int(vertical)), str(position), "Size")
                self.addCleanup(program.stop)
                program.wait_ready()
                user = User(program, LineModel(vertical, START_SIZE, position, "Size"))
                SESSION.resize(size)
                user.model.screen = size
                for action in actions:
                    if action[0] == "key":
                        user.press(action[1])
                    else:
                        user.menu(*action)
                self.assertEqual(user.model.position, after, "the case's own arithmetic")
                self.assertEqual(user.settled(), user.expected())
                program.stop()


if __name__ == "__main__":
    unittest.main()
