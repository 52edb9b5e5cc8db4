"""The prompt above the line under a manager that takes the focus from the application
window to none for a while before it gives it to the prompt (wlroots' manager, sway's,
passes the focus through none between any two windows; on a loaded machine the program's
read of the focus at its FocusOut found none), and that then stacks every override-redirect
window above the prompt, as mutter does at each change of its stacking: only the prompt's
cut out of the line keeps the prompt's pixels its own. The manager here is a small one of
the case's own."""

import threading
import time
import unittest

from Xlib import X

from polling import steady, wait_until
from program import Program
from screen import Screen
from stand_in_manager import StandInManager
from user_actions import MENU_PATHS, MOVE_CAPTION
from x_session import Session

WIDTH, HEIGHT = 1024, 768
RED, YELLOW = (255, 0, 0), (255, 255, 0)
# Long enough for the program to read the focus at its FocusOut, however busy the machine.
NONE_FOR = 0.3


class FocusThroughNoneManager(StandInManager):
    """Maps every window where it asks to be. A dialog (a window transient for another) is
    mapped only after the focus has been on none for NONE_FOR seconds, and then given the
    focus; a moment later every override-redirect window goes above it, and `raised` is
    set."""

    def __init__(self, session):
        super().__init__(session)
        self.raised = threading.Event()
        self._start()

    def map_request(self, window):
        if window.get_wm_transient_for() is None:
            super().map_request(window)
        else:
            self._map_dialog(window)

    def _map_dialog(self, dialog):
        self.x.set_input_focus(X.NONE, X.RevertToPointerRoot, X.CurrentTime)
        self.x.sync()
        time.sleep(NONE_FOR)
        dialog.map()
        self.x.set_input_focus(dialog, X.RevertToPointerRoot, X.CurrentTime)
        self.x.sync()
        time.sleep(0.5)  # whatever the program restacks meanwhile
        for child in self.root.query_tree().children:
            a = child.get_attributes()
            if a.override_redirect and a.map_state == X.IsViewable:
                child.configure(stack_mode=X.Above)
        self.x.sync()
        self.raised.set()


class FocusThroughNone(unittest.TestCase):
    def setUp(self):
        self.session = Session(WIDTH, HEIGHT, None).start()
        self.addCleanup(self.session.stop)
        self.screen = Screen(self.session)
        self.manager = FocusThroughNoneManager(self.session)
        self.addCleanup(self.manager.stop)

    def test_the_prompt_is_cut_out_of_the_line_when_the_focus_came_to_it_from_none(self):
        p = Program(self.session, self.screen, "0", "200")
        self.addCleanup(p.stop)
        p.wait_ready()
        p.menu_command(*MENU_PATHS["centre"])  # the prompt, centred, then crosses the line
        wait_until(lambda: self.screen.rect(p.line)[1] > 300, 5, "the line at the centre")
        top = self.screen.rect(p.line)[1]
        p.menu_command(*MENU_PATHS["typed"])
        px, py, pw, ph = self.screen.frame_rect(p.prompt(MOVE_CAPTION))
        self.assertTrue(py < top and top + 3 < py + ph, "the prompt crosses the line's rows")
        self.assertTrue(self.manager.raised.wait(5), "the manager raised the line")
        stacked = [w.id for w in self.screen.root.query_tree().children]
        self.assertGreater(stacked.index(p.line.id), stacked.index(p.prompt(MOVE_CAPTION).id))

        def line_in_prompt():
            rows = self.screen.pixels(px, top, pw, 3)
            return sum(pixel in (RED, YELLOW) for row in rows for pixel in row)

        self.assertEqual(steady(line_in_prompt, 0.3), 0, "line pixels inside the prompt")
        beside = [row[0] for row in self.screen.pixels(max(px - 20, 0), top, 1, 3)]
        self.assertEqual(beside, [RED, RED, YELLOW], "the line beside the prompt")
        self.screen.key("Escape")
        p.prompt_closed()
        whole = steady(lambda: [row[0] for row in self.screen.pixels(px + pw // 2, top, 1, 3)])
        self.assertEqual(whole, [RED, RED, YELLOW], "the line whole where the prompt was")


if __name__ == "__main__":
    unittest.main()
