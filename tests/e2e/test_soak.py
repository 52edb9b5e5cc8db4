"""The real program under seeded random input: keys with random modifiers, drags, the
bubble's menu through the real QMenu, prompts answered with random text (a full
255-character field and more, control characters, Cyrillic, CJK, right-to-left, emoji,
blanks only, cancelled). After every batch the process must still run, the line must hold
the focus, and the line, its bubble and its taskbar text must stand where the rules put
them.

GUIDELINE_E2E_SOAK_SEED and GUIDELINE_E2E_SOAK_EVENTS (events per orientation) give the
long form; a failure names the seed and the event, and the same seed replays it."""

import os
import random
import unittest

from line_model import LineModel
from program import Program
from screen import Screen
from user_actions import TYPEABLE, User
from x_session import Session

WIDTH, HEIGHT = 1024, 768
SEED = int(os.environ.get("GUIDELINE_E2E_SOAK_SEED", "1"))
EVENTS = int(os.environ.get("GUIDELINE_E2E_SOAK_EVENTS", "150"))
BATCH = 8

ARROWS = ["Left", "Right", "Up", "Down"]
OTHER_KEYS = [
    "a",
    "z",
    "5",
    "space",
    "Return",
    "Escape",
    "Tab",
    "Home",
    "End",
    "Prior",
    "BackSpace",
    "Delete",
    "F2",
    "F10",
]
MODIFIERS = ["Shift_L", "Shift_R", "Control_L", "Control_R", "Alt_L"]
SCRIPTS = [
    "Привет, мир",
    "中文字符测试",
    "שלום עולם",
    "مرحبا بالعالم",
    "\u202eabc\u202c",
    "😀🎉👍",
    "Ünïcödé ñ",
    "日本語のテキスト",
]


def random_text(rng):
    """An answer for a prompt."""
    kind = rng.choice(
        ["typed", "full", "overlong", "control", "script", "blanks", "brackets", "empty"]
    )
    if kind == "typed":
        return "".join(rng.choice(sorted(TYPEABLE)) for _ in range(rng.randint(1, 12)))
    if kind in ("full", "overlong"):
        letters = "abcXYZ019 ЖЯжя-"
        return "".join(rng.choice(letters) for _ in range(255 if kind == "full" else 300))
    if kind == "control":
        controls = [chr(c) for c in range(1, 32)] + ["\x7f"]
        return "".join(rng.choice(controls + list("ab [] ")) for _ in range(rng.randint(1, 20)))
    if kind == "script":
        return rng.choice(SCRIPTS)
    if kind == "blanks":
        return "".join(rng.choice(" \t\r\n") for _ in range(rng.randint(1, 6)))
    if kind == "brackets":
        return rng.choice(["[a]", "[*]", "*", "&&x", "[ ]", "a[1]b", "&"])
    return ""


def random_coordinate(rng, extent):
    """An answer for the typed-coordinate prompt: mostly numbers, in every accepted form."""
    n = rng.randint(-100, extent + 200)
    return rng.choice(
        [
            str(n),
            str(n),
            f" \t{n}  ",
            f"+{n}",
            f"{max(n, 0):05d}",
            f"${max(n, 0):X}",
            f"0x{max(n, 0):x}",
            f"x{max(n, 0):X}",
            "$",
            "12abc",
            "-$10",
            "99999999999",
            "$FFFFFFFF",
            random_text(rng),
        ]
    )


class RandomSession:
    """One line driven at random; `check` is called after every batch."""

    def __init__(self, rng, user, check):
        self.rng, self.user, self.model, self.check = rng, user, user.model, check
        self.log = []

    def run(self, events):
        for number in range(events):
            try:
                self.log.append(self.event())
            except AssertionError as error:
                raise AssertionError(f"{self.where(number)}: {error}") from error
            if (number + 1) % BATCH == 0 or self.log[-1][0] == "menu":
                self.check(number)
        self.check(events)

    def where(self, number):
        return (
            f"seed {SEED}, event {number}; the events before it, newest last: " f"{self.log[-5:]}"
        )

    def event(self):
        rng, model = self.rng, self.model
        roll = rng.random()
        if roll < 0.12 and model.line_on_screen():
            return self.drag()
        if roll < 0.30 and self.user.bubble_on_screen():
            return self.menu()
        key = rng.choice(ARROWS * 3 + OTHER_KEYS)
        modifiers = tuple(m for m in MODIFIERS if rng.random() < 0.2)
        self.user.press(key, modifiers)
        return ("key", key, modifiers)

    def drag(self):
        rng, model = self.rng, self.model
        self.check(len(self.log))  # the line must be where it is taken
        # Anywhere, or where the bubble changes sides, or close to the edges.
        threshold = model.extent - 3 - (70 if model.vertical else 60)
        to = rng.choice(
            [
                rng.randint(0, model.extent - 3),
                rng.randint(threshold - 3, threshold),
                rng.randint(0, 12),
                rng.randint(model.extent - 15, model.extent - 3),
            ]
        )
        length = HEIGHT if model.vertical else WIDTH
        across = rng.randint(100, length - 100)
        sideways = rng.choice([-1, 1]) * rng.randint(1, 80)
        self.user.drag(to, across, sideways, steps=rng.randint(3, 12))
        return ("drag", to, across, sideways)

    def menu(self):
        rng = self.rng
        self.check(len(self.log))  # the bubble must be where it is clicked
        command = rng.choice(
            ["start", "centre", "end", "typed", "typed", "rename", "rename", "nothing"]
        )
        answer = None
        if command in ("typed", "rename") and rng.random() > 0.1:  # else cancelled
            answer = (
                random_coordinate(rng, self.model.extent)
                if command == "typed"
                else random_text(rng)
            )
        typed = answer is not None and set(answer) <= TYPEABLE and rng.random() < 0.5
        self.user.menu(command, answer, typed)
        return ("menu", command, answer, typed)


class RandomInput(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.session = Session(WIDTH, HEIGHT).start()
        cls.screen = Screen(cls.session)

    @classmethod
    def tearDownClass(cls):
        cls.session.stop()

    def soak(self, vertical):
        rng = random.Random(f"{SEED}-{int(vertical)}")
        extent = WIDTH if vertical else HEIGHT
        position = rng.randint(0, extent - 3)
        name = rng.choice(["Soak", "Линия", "[Top]", "a b"])
        program = Program(self.session, self.screen, str(int(vertical)), str(position), name)
        self.addCleanup(program.stop)
        program.wait_ready()
        user = User(program, LineModel(vertical, (WIDTH, HEIGHT), position, name))
        session = None

        def check(number):
            self.assertEqual(user.settled(), user.expected(), session.where(number))

        session = RandomSession(rng, user, check)
        session.run(EVENTS)
        user.menu("close")
        self.assertEqual(program.wait_exit(), 0, "closing from the menu ends with status 0")
        self.assertEqual(program.stderr_text(), "")

    def test_horizontal_line_follows_the_rules_through_random_input(self):
        self.soak(vertical=False)

    def test_vertical_line_follows_the_rules_through_random_input(self):
        self.soak(vertical=True)


if __name__ == "__main__":
    unittest.main()
