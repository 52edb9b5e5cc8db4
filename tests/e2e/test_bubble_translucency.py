"""With a compositor (xcompmgr) the bubble is drawn at half opacity over what lies under
it, while the line stays opaque."""

import unittest

from e2e_fixture import Program, Screen, Session

SESSION = Session(63, 1024, 768)
SCREEN = None


def setUpModule():
    global SCREEN
    unittest.addModuleCleanup(SESSION.stop)
    SESSION.start()
    SCREEN = Screen(SESSION)


class Translucency(unittest.TestCase):
    def test_bubble_blends_at_127_of_255_and_the_line_stays_opaque(self):
        with Program(SESSION, SCREEN, "0", "300") as p:
            x, y, w, h = p.bubble_rect()
            inside = (x + 4, y + h // 2)  # inside the ellipse, clear of the text
            outside = (x + w + 20, y + h // 2)
            opaque = SCREEN.pixel(*inside)
            SESSION.start_compositor()
            try:
                under = SCREEN.pixel(*outside)  # what the compositor paints behind windows
                blended = SCREEN.pixel(*inside)
                expected = tuple(round(u + (o - u) * 127 / 255) for o, u in zip(opaque, under))
                self.assertNotEqual(opaque, under)
                for channel, (got, want) in enumerate(zip(blended, expected)):
                    self.assertLessEqual(abs(got - want), 3, f"channel {channel}: {blended}")
                rows = [row[0] for row in SCREEN.pixels(500, 300, 1, 3)]
                self.assertEqual(rows, [(255, 0, 0), (255, 0, 0), (255, 255, 0)])
            finally:
                SESSION.stop_compositor()


if __name__ == "__main__":
    unittest.main()
