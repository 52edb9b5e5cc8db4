"""Hostile command lines through the real program: 4096-character arguments, control
characters, invalid UTF-8, right-to-left text, positions at the ends of the 32-bit range.
The program must start, show its line where the rules put it, keep answering keys, and
show the name as the taskbar text."""

import os
import unittest

from line_model import BUBBLE_SIZE, LINE_THICKNESS
from polling import eventually
from program import Program
from screen import Screen
from x_session import Session

WIDTH, HEIGHT = 1024, 768
INVALID_UTF8 = os.fsdecode(b"ab\xff\xfe\xc3(\xe2\x82")  # reaches argv as these bytes


def setUpModule():
    global SESSION, SCREEN
    SESSION = Session(WIDTH, HEIGHT).start()
    SCREEN = Screen(SESSION)


def tearDownModule():
    SESSION.stop()


class HostileArgumentsTest(unittest.TestCase):
    def start(self, *args):
        program = Program(SESSION, SCREEN, *args)
        self.addCleanup(program.stop)
        return program.wait_ready()

    def assert_answers_keys(self, program, y):
        """A horizontal line at Top y still moves 10 px down on a key."""
        program.screen.key("Down")
        self.assertEqual(program.line_at((0, y + 10)), (0, y + 10))

    def test_long_and_strange_arguments_leave_the_line_where_the_rules_put_it(self):
        # (arguments, the line's root position, the taskbar text or None: only check
        # that it is valid UTF-8)
        cases = [
            (["0", "7" * 4096, "Big"], (0, 0), "Big"),  # overflows: counts as 0
            (["0", "x" * 4096, "Hex"], (0, 0), "Hex"),  # not a number
            (["0" * 4096, "300", "Zeros"], (0, 300), "Zeros"),  # orientation 0
            (["0", "300", "N" * 4096], (0, 300), "N" * 4096),
            (["0", "200", "a\x01b\tc\x1bd\x7f"], (0, 200), "a\x01b\tc\x1bd\x7f"),
            (["0", "200", "\t[Tab]"], (0, 200), "\t[Tab"),  # a tab stops the stripping
            (["0", "250", "\u202eשלום עולם مرحبا"], (0, 250), "\u202eשלום עולם مرحبا"),
            (["0", "150", INVALID_UTF8], (0, 150), None),
            (["0", " \t\x01 120 \x02", "Padded"], (0, 120), "Padded"),
        ]
        for args, position, title in cases:
            with self.subTest(args=[a[:20] for a in args]):
                program = self.start(*args)
                self.assertEqual(program.line_at(position), position)
                self.assertEqual(program.line_rect()[2:], (WIDTH, LINE_THICKNESS))
                try:
                    shown = SCREEN.title(program.line)
                except UnicodeDecodeError as error:
                    self.fail(f"the taskbar text is not valid UTF-8: {error}")
                if title is not None:
                    self.assertEqual(shown, title)
                self.assert_answers_keys(program, position[1])
                self.assertIsNone(program.proc.poll(), "the program is still running")
                program.stop()

    def test_positions_at_the_ends_of_the_32_bit_range_wrap_on_the_next_key(self):
        # (orientation, position, key, where the key leaves the line, then the next key
        # and where that leaves it): a step past the range saturates, then wraps.
        cases = [
            ("0", "2147483647", "Down", (0, 0), "Down", (0, 10)),
            ("0", "$7FFFFFFF", "Up", (0, 0), "Down", (0, 10)),
            ("0", "-2147483648", "Up", (0, HEIGHT), "Up", (0, HEIGHT - 10)),
            ("0", "0x80000000", "Down", (0, HEIGHT), "Up", (0, HEIGHT - 10)),
            ("1", "2147483647", "Right", (0, 0), "Right", (10, 0)),
            ("1", "-2147483648", "Left", (WIDTH, 0), "Left", (WIDTH - 10, 0)),
        ]
        for orientation, position, key, first, next_key, second in cases:
            with self.subTest(orientation=orientation, position=position, key=key):
                program = Program(SESSION, SCREEN, orientation, position, "Far")
                self.addCleanup(program.stop)
                # Parked at the far end of what X can hold, both windows keep their size.
                line_size = (
                    (LINE_THICKNESS, HEIGHT) if orientation == "1" else (WIDTH, LINE_THICKNESS)
                )
                sizes = eventually(
                    lambda: sorted(SCREEN.rect(w)[2:] for w in program.visible_windows()),
                    sorted([line_size, BUBBLE_SIZE]),
                    timeout=10,
                )
                self.assertEqual(sizes, sorted([line_size, BUBBLE_SIZE]))
                program.wait_ready()
                SCREEN.key(key)
                # A window manager may keep a line that rests wholly off screen in view;
                # the next key still steps from where the rules put it.
                if 0 <= first[0] < WIDTH and 0 <= first[1] < HEIGHT:
                    self.assertEqual(program.line_at(first), first)
                SCREEN.key(next_key)
                self.assertEqual(program.line_at(second), second)
                self.assertIsNone(program.proc.poll(), "the program is still running")
                program.stop()


if __name__ == "__main__":
    unittest.main()
