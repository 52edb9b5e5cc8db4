"""The screen changing size while the line runs: the next use of the screen size (a menu
move, a typed coordinate's clamp, a wrap-around) takes the new size. Xvfb changes its
size through RandR: the suite adds the modes to its one output, "screen", on the
session's own connection and sets them on the output's CRTC, as xrandr --newmode,
--addmode and --output screen --mode would."""

import unittest

from Xlib.ext import randr

from line_model import LineModel
from polling import wait_until
from program import Program
from user_actions import User
from x_session import Session

# Xvfb's RandR never grows the screen beyond the size it started with.
LARGEST = (1280, 1024)
START_SIZE = (1024, 768)


class ResizableSession(Session):
    def resize(self, size):
        """Sets the screen to `size` and waits until the root window has it."""
        x = self.x
        root = x.screen().root
        resources = randr.get_screen_resources(root)
        modes = {(m.width, m.height): m.id for m in resources.modes}
        output, crtc = resources.outputs[0], resources.crtcs[0]
        if size not in modes:
            # A mode lives as long as the connection that made it: the session's.
            modes[size] = randr.create_mode(root, _mode_info(*size), "%dx%d" % size).mode
            randr.add_output_mode(x, output, modes[size])
        current = root.get_geometry()
        larger = (max(size[0], current.width), max(size[1], current.height))
        if larger != (current.width, current.height):  # room for the new mode first
            randr.set_screen_size(root, *larger, *_millimetres(larger))
        resources = randr.get_screen_resources(root)
        rotation = randr.get_crtc_info(x, crtc, resources.config_timestamp).rotation
        answer = randr.set_crtc_config(
            x, crtc, resources.config_timestamp, 0, 0, modes[size], rotation, [output]
        )
        if answer.status != randr.SetConfigSuccess:
            raise AssertionError(f"Xvfb refused the mode {size}: status {answer.status}")
        if larger != size:
            randr.set_screen_size(root, *size, *_millimetres(size))
        x.sync()
        wait_until(
            lambda: (root.get_geometry().width, root.get_geometry().height) == size,
            5,
            f"the screen to become {size}",
        )
        self.width, self.height = size


def _mode_info(width, height):
    """A mode of `width` x `height` pixels; Xvfb has no monitor, so the timings only need
    to be consistent (60 Hz)."""
    return dict(
        id=0,
        width=width,
        height=height,
        dot_clock=width * height * 60,
        h_sync_start=width,
        h_sync_end=width,
        h_total=width,
        h_skew=0,
        v_sync_start=height,
        v_sync_end=height,
        v_total=height,
        name_length=len("%dx%d" % (width, height)),
        flags=0,
    )


def _millimetres(size):
    return tuple(pixels * 254 // 960 for pixels in size)  # 96 dots per inch


def setUpModule():
    global SESSION, SCREEN
    SESSION = ResizableSession(*LARGEST)
    SCREEN = SESSION.start_for_module()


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
                program = Program(SESSION, SCREEN, str(int(vertical)), str(position), "Size")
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
