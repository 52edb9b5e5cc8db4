"""The line under no window manager at all: it starts where asked and takes the keyboard
focus, steps on keys, travels along its axis only when dragged, answers its menu and
prompts, and closes with status 0. Under the managers people run, the end-to-end table
(test_window_manager_table.py) checks the same."""

import time
import unittest

from line_model import LINE_THICKNESS
from polling import eventually
from program import Program
from screen import Screen
from user_actions import MENU_PATHS, RENAME_CAPTION
from x_session import Session

WIDTH, HEIGHT = 1024, 768
# The menu by keyboard: the first entry renames, the second opens the moves, the last closes.


class LineUnderAWindowManager:
    """The checks, run by the class below."""

    window_manager = None

    @classmethod
    def setUpClass(cls):
        cls.session = Session(WIDTH, HEIGHT, cls.window_manager).start()
        cls.screen = Screen(cls.session)

    @classmethod
    def tearDownClass(cls):
        cls.session.stop()

    def start(self, *args):
        program = Program(self.session, self.screen, *args)
        self.addCleanup(program.stop)
        return program.wait_ready()  # the line, its bubble, and the line holds the focus

    def test_starts_in_place_and_steps_on_keys(self):
        p = self.start("0", "200", "Keys")
        self.assertEqual(p.line_at((0, 200)), (0, 200))
        self.assertEqual(p.line_rect()[2:], (WIDTH, LINE_THICKNESS))
        steps = [
            (("Down",), 210),
            (("Down", "Shift_L"), 215),
            (("Up", "Control_L"), 214),
            (("Left",), 214),
            (("Up", "Alt_L"), 204),
        ]
        for keys, top in steps:
            with self.subTest(keys=keys):
                self.screen.key(*keys)
                self.assertEqual(p.line_at((0, top)), (0, top))
        self.assertEqual(p.bubble_at((0, 207)), (0, 207))

    def test_vertical_line_starts_in_place_and_steps_on_keys(self):
        p = self.start("1", "97")
        self.assertEqual(p.line_at((97, 0)), (97, 0))
        self.assertEqual(p.line_rect()[2:], (LINE_THICKNESS, HEIGHT))
        self.screen.key("Right")
        self.assertEqual(p.line_at((107, 0)), (107, 0))
        self.screen.key("Down")  # off its axis: no lasting effect
        self.screen.key("Left", "Shift_L")
        self.assertEqual(p.line_at((102, 0)), (102, 0))

    def test_diagonal_drag_moves_the_line_along_its_axis_only(self):
        p = self.start("0", "300")
        self.screen.move_pointer(500, 301)
        self.screen.button(1, True)
        for i in range(1, 21):
            self.screen.move_pointer(500 + 7 * i, 301 + 5 * i)
            time.sleep(0.02)
        self.screen.button(1, False)
        self.assertEqual(p.line_at((0, 400)), (0, 400))
        self.screen.key("Down")
        self.assertEqual(p.line_at((0, 410)), (0, 410))

    def test_menu_moves_the_line_and_the_rename_prompt_names_it(self):
        p = self.start("0", "200", "Start")
        p.menu_command(*MENU_PATHS["end"])
        self.assertEqual(p.line_at((0, HEIGHT - 3)), (0, HEIGHT - 3))
        self.screen.key("Up")  # the keys work at once, without a click on the line
        self.assertEqual(p.line_at((0, HEIGHT - 13)), (0, HEIGHT - 13))
        p.menu_command(*MENU_PATHS["rename"])
        p.prompt(RENAME_CAPTION)
        self.screen.type_text("Top")
        self.screen.key("Return")
        p.prompt_closed()
        self.assertEqual(eventually(lambda: self.screen.title(p.line), "[Top]"), "[Top]")
        self.screen.key("Up")
        self.assertEqual(p.line_at((0, HEIGHT - 23)), (0, HEIGHT - 23))

    def test_closing_from_the_menu_ends_the_program_with_status_0(self):
        p = self.start("0", "200")
        p.menu_command(*MENU_PATHS["close"])
        self.assertEqual(p.wait_exit(), 0)


class WithoutAWindowManager(LineUnderAWindowManager, unittest.TestCase):
    window_manager = None


if __name__ == "__main__":
    unittest.main()
