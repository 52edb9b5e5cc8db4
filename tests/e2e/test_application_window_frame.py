"""The application window under a manager that frames it whatever its Motif hints say and
tells so in _NET_FRAME_EXTENTS (awesome): the window asks to go where the whole frame lies
just off the screen's top-left corner, once for each size of frame, also where the manager
sets the same extents again at every move (herbstluftwm); where the extents are 0 it asks
nothing. The manager here is a small one of the case's own, which maps every window where
it asks to be, frames nothing, and records each move asked of it."""

import time
import unittest

from Xlib import X, Xatom

from polling import eventually
from program import Program
from screen import Screen
from stand_in_manager import StandInManager
from x_session import Session

WIDTH, HEIGHT = 1024, 768


class FramingManager(StandInManager):
    """Maps each window, sets its _NET_FRAME_EXTENTS to `extents` and again after each of
    its moves, and records the moves as (x, y)."""

    def __init__(self, session, extents):
        super().__init__(session)
        self.atom = self.x.intern_atom("_NET_FRAME_EXTENTS")
        self.extents = extents
        self.windows = []
        self.moves = []
        self._start()

    def set_extents(self, extents):
        self.extents = extents
        for window in self.windows:
            self._tell(window)

    def _tell(self, window):
        window.change_property(self.atom, Xatom.CARDINAL, 32, list(self.extents))
        self.x.flush()

    def map_request(self, window):
        super().map_request(window)
        self.windows.append(window)
        self._tell(window)

    def configure_request(self, e):
        if e.value_mask & (X.CWX | X.CWY):
            self.moves.append((e.x, e.y))
        super().configure_request(e)
        self._tell(e.window)


class FrameOffScreen(unittest.TestCase):
    def setUp(self):
        self.session = Session(WIDTH, HEIGHT, None).start()
        self.addCleanup(self.session.stop)
        self.screen = Screen(self.session)

    def start(self, extents):
        manager = FramingManager(self.session, extents)
        self.addCleanup(manager.stop)
        program = Program(self.session, self.screen, "0", "200", "Framed")
        self.addCleanup(program.stop)
        program.wait_ready()
        return manager, program

    def moves_after_a_while(self, manager, count):
        """The moves asked, once `count` are there and no more came for 0.5 s."""
        eventually(lambda: len(manager.moves), count)
        time.sleep(0.5)
        return list(manager.moves)

    def test_the_window_asks_to_go_where_its_frame_lies_just_off_the_corner(self):
        # (left, right, top, bottom): herbstluftwm's floating decoration round a 1 x 1
        # window; then awesome's border and title bar.
        manager, _ = self.start((4, 4, 22, 4))
        self.assertEqual(self.moves_after_a_while(manager, 1), [(-9, -27)])
        manager.set_extents((1, 1, 25, 1))
        self.assertEqual(self.moves_after_a_while(manager, 2), [(-9, -27), (-3, -27)])
        # The same extents again, as herbstluftwm sets them at every move: nothing asked.
        manager.set_extents((1, 1, 25, 1))
        self.assertEqual(self.moves_after_a_while(manager, 2), [(-9, -27), (-3, -27)])

    def test_no_move_where_the_manager_draws_no_frame(self):
        manager, _ = self.start((0, 0, 0, 0))
        self.assertEqual(self.moves_after_a_while(manager, 0), [])
        self.assertEqual(len(manager.windows), 1, "the application window was mapped")


if __name__ == "__main__":
    unittest.main()
