"""Two monitors side by side on one X server, the primary one on the right: the rules' (0, 0)
is the primary monitor's top-left corner and their screen size the primary's, so the line
lands on the primary monitor.

Xvfb has one RandR output ("screen") covering the whole 2560 x 1024 screen; `xrandr
--setmonitor` splits that into two RandR 1.5 monitors, and a name starting with "*" makes
one the primary (RRGetMonitors reports it so; the primary output stays unset).
"""

import unittest

from line_model import BUBBLE_SIZE, LineModel
from polling import eventually
from program import Program
from user_actions import MENU_PATHS
from x_session import Session

MONITOR = (1280, 1024)
LEFT, PRIMARY = (0, 0), (1280, 0)  # the two monitors' origins
SESSION = Session(2 * MONITOR[0], MONITOR[1])


def setUpModule():
    global SCREEN
    SCREEN = SESSION.start_for_module()
    size = f"{MONITOR[0]}/338x{MONITOR[1]}/270"
    for name, origin, output in (("left", LEFT, "none"), ("*right", PRIMARY, "screen")):
        SESSION.run(["xrandr", "--setmonitor", name, f"{size}+{origin[0]}+{origin[1]}", output])


def monitors():
    reply = SCREEN.root.xrandr_get_monitors()
    return sorted(
        (bool(m.primary), m.x, m.y, m.width_in_pixels, m.height_in_pixels) for m in reply.monitors
    )


class PrimaryMonitorNotAtTheOrigin(unittest.TestCase):
    def test_the_server_reports_the_primary_monitor_on_the_right(self):
        self.assertEqual(monitors(), [(False, *LEFT, *MONITOR), (True, *PRIMARY, *MONITOR)])

    def test_the_line_lands_on_the_primary_monitor_and_moves_within_it(self):
        if monitors() != [(False, *LEFT, *MONITOR), (True, *PRIMARY, *MONITOR)]:
            self.fail("the server did not take the two monitors")
        for vertical, position, key in (
            (False, 500, "Down"),
            (True, 100, "Right"),
            (True, 1279, "Left"),
        ):
            with self.subTest(vertical=vertical, position=position):
                model = LineModel(vertical, MONITOR, position, "Mon")
                with Program(SESSION, SCREEN, "1" if vertical else "0", str(position), "Mon") as p:

                    def where():
                        return SCREEN.rect(p.line), SCREEN.rect(p.bubble)

                    def expected():
                        size = (3, MONITOR[1]) if vertical else (MONITOR[0], 3)
                        x, y = model.line()
                        bx, by = model.bubble
                        return (
                            (PRIMARY[0] + x, PRIMARY[1] + y, *size),
                            (PRIMARY[0] + bx, PRIMARY[1] + by, *BUBBLE_SIZE),
                        )

                    self.assertEqual(eventually(where, expected()), expected(), "start")
                    SCREEN.key(key)
                    model.key(key, ())
                    self.assertEqual(eventually(where, expected()), expected(), key)
                    p.menu_command(*MENU_PATHS["end"])  # the primary's far edge
                    model.move_to_end()
                    self.assertEqual(eventually(where, expected()), expected(), "end")


if __name__ == "__main__":
    unittest.main()
