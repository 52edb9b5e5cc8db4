"""A vertical line on an 800 x 600 screen with openbox: its pixels, keys, dragging and
the move commands, whose coordinate is the first column right of the line."""

import time
import unittest

from backends import BACKEND
from line_model import bubble_beside, wholly_on_screen
from program import Program
from user_actions import MENU_PATHS, MOVE_CAPTION
from x_session import Session

SESSION = Session(800, 600)
WIDTH, HEIGHT = SESSION.width, SESSION.height
BLUE, AQUA = (0, 0, 255), (0, 255, 255)
BACKGROUND = (0, 0, 0)
SCREEN = None


def setUpModule():
    global SCREEN
    SCREEN = SESSION.start_for_module()


def beside(left):
    """The bubble right of the line, or left of it near the right edge."""
    return bubble_beside(True, (WIDTH, HEIGHT), left)


def on_screen(left):
    return wholly_on_screen(True, (WIDTH, HEIGHT), left)


class VerticalLine(unittest.TestCase):
    def test_start_up_shows_two_blue_columns_beside_one_aqua_column(self):
        with Program(SESSION, SCREEN, "1", "100", "Left") as p:
            self.assertEqual(p.line_rect(), (100, 0, 3, HEIGHT))
            self.assertEqual(p.bubble_at((103, 0)), (103, 0))
            self.assertEqual(SCREEN.title(p.line), "Left")
            for y in (0, HEIGHT // 2, HEIGHT - 1):
                with self.subTest(row=y):
                    self.assertEqual(
                        SCREEN.pixels(99, y, 5, 1)[0], [BACKGROUND, BLUE, BLUE, AQUA, BACKGROUND]
                    )

    def test_without_a_position_the_line_stands_in_the_middle(self):
        with Program(SESSION, SCREEN, "7") as p:  # any orientation above 1 is vertical
            middle = (WIDTH - 3) // 2
            self.assertEqual(p.line_rect(), (middle, 0, 3, HEIGHT))
            self.assertEqual(p.bubble_at((middle + 3, 0)), (middle + 3, 0))

    def test_keys_move_it_sideways_only(self):
        steps = [
            ("Right", (), 110),
            ("Left", ("Shift_L",), 105),
            ("Up", (), 105),
            ("Down", ("Control_L",), 105),
            ("Right", ("Control_L",), 106),
        ]
        with Program(SESSION, SCREEN, "1", "100") as p:
            for key, modifiers, left in steps:
                with self.subTest(key=key, modifiers=modifiers):
                    SCREEN.key(key, *modifiers)
                    self.assertEqual(p.line_at((left, 0)), (left, 0))
                    self.assertEqual(p.bubble_at(beside(left)), beside(left))

    def test_diagonal_drag_keeps_it_at_the_top(self):
        with Program(SESSION, SCREEN, "1", "100") as p:
            SCREEN.move_pointer(101, 300)
            SCREEN.button(1, True)
            for i in range(1, 16):
                SCREEN.move_pointer(101 + 10 * i, 300 - 8 * i)
                time.sleep(0.02)
                # Wine drags in openbox's move loop, whose frames leave the axis until
                # each is pinned back; there only the end of the drag is on the axis.
                if not BACKEND.window_manager_drags:
                    self.assertEqual(p.line_rect()[1], 0, "off its axis during the drag")
            SCREEN.button(1, False)
            self.assertEqual(p.line_at((250, 0)), (250, 0))
            self.assertEqual(p.bubble_at((253, 0)), (253, 0))

    def test_move_commands_use_the_column_right_of_the_line(self):
        cases = [
            # the menu command, what is typed into the prompt (or None), new left
            ("end", None, WIDTH - 3),
            ("centre", None, WIDTH // 2),
            ("typed", "5000", WIDTH - 6),  # lands with its coordinate at width - 3
            ("typed", "-7", -3),  # typed coordinate 0: the line just left of the screen
            ("typed", "300", 297),
        ]
        with Program(SESSION, SCREEN, "1", "100") as p:
            for command, typed, left in cases:
                with self.subTest(typed=typed, left=left):
                    p.menu_command(*MENU_PATHS[command])
                    if typed is not None:
                        p.prompt(MOVE_CAPTION)
                        SCREEN.type_text(typed)
                        SCREEN.key("Return")
                        p.prompt_closed()
                    self.assertEqual(p.bubble_at(beside(left)), beside(left))
                    if on_screen(left):
                        self.assertEqual(p.line_at((left, 0)), (left, 0))
                    # The next step starts from the line's own position, wherever a
                    # window manager shows it.
                    SCREEN.key("Right", "Control_L")
                    self.assertEqual(p.bubble_at(beside(left + 1)), beside(left + 1))
                    SCREEN.key("Left", "Control_L")
                    self.assertEqual(p.bubble_at(beside(left)), beside(left))


if __name__ == "__main__":
    unittest.main()
