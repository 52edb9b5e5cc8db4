"""With a compositor (xcompmgr) the bubble is drawn at half opacity over what lies under
it, while the line stays opaque."""

import unittest

from polling import changed, eventually
from program import Program
from x_session import Session

SESSION = Session(1024, 768)
SCREEN = None


def setUpModule():
    global SCREEN
    SCREEN = SESSION.start_for_module()


class Translucency(unittest.TestCase):
    def test_bubble_blends_at_127_of_255_and_the_line_stays_opaque(self):
        with Program(SESSION, SCREEN, "0", "300") as p:
            x, y, w, h = p.bubble_rect()
            inside = (x + 4, y + h // 2)  # inside the ellipse, clear of the text
            outside = (x + w + 20, y + h // 2)
            opaque = SCREEN.pixel(*inside)
            bare = SCREEN.pixel(*outside)  # the root, before a compositor paints it
            SESSION.start_compositor()
            try:
                # The compositor paints the root first and the windows over it a moment
                # later: what it paints behind windows, then the bubble blended over that.
                under = changed(lambda: SCREEN.pixel(*outside), [bare])
                blended = changed(lambda: SCREEN.pixel(*inside), [opaque, under])
                expected = tuple(round(u + (o - u) * 127 / 255) for o, u in zip(opaque, under))
                self.assertNotEqual(opaque, under)
                for channel, (got, want) in enumerate(zip(blended, expected)):
                    self.assertLessEqual(abs(got - want), 3, f"channel {channel}: {blended}")
                line = [(255, 0, 0), (255, 0, 0), (255, 255, 0)]
                rows = eventually(lambda: [row[0] for row in SCREEN.pixels(500, 300, 1, 3)], line)
                self.assertEqual(rows, line)
            finally:
                SESSION.stop_compositor()


if __name__ == "__main__":
    unittest.main()
