"""What a user does to one running line, through real input (XTest): keys, drags, the
bubble's menu and its prompts, answered by typing or by pasting. Each action is applied to
a LineModel as well, which then says where the line must be."""

import time

from Xlib import X

from clipboard_owner import ClipboardOwner
from line_model import BUBBLE_SIZE, in_field
from polling import eventually, steady, wait_until

# Menu paths, by keyboard: the submenu opens with Right on its entry.
MENU_PATHS = {
    "rename": ("Down", "Return"),
    "start": ("Down", "Down", "Right", "Return"),
    "centre": ("Down", "Down", "Right", "Down", "Return"),
    "end": ("Down", "Down", "Right", "Down", "Down", "Return"),
    "typed": ("Down", "Down", "Right", "Down", "Down", "Down", "Return"),
    "close": ("Up", "Return"),
    "nothing": ("Down", "Down", "Right", "Escape", "Escape"),
}
MOVE_CAPTION, RENAME_CAPTION = "Переместить", "Новое имя линии"
# The keypad's 2 and 8 as Windows hands them over: with NumLock on digits, which move
# nothing, and with Shift held arrows that step as without Shift; with NumLock off
# arrows, with the modifiers as held. (NumLock on, key, modifiers, the top of a line that
# started at 200.)
KEYPAD_STEPS = [
    (True, "KP_Down", (), 200),
    (True, "KP_Up", (), 200),
    (True, "KP_Down", ("Shift_L",), 210),
    (True, "KP_Up", ("Shift_L",), 200),
    (True, "KP_Down", ("Control_L", "Shift_L"), 201),
    (False, "KP_Down", (), 211),
    (False, "KP_Up", ("Shift_L",), 206),
    (False, "KP_Up", ("Control_L",), 205),
]


def set_numlock(screen, on):
    """Turns NumLock on or off with its key, as a user does; the server's lock state says
    where it is."""

    def lit():
        return bool(screen.root.query_pointer().mask & X.Mod2Mask)

    if lit() != on:
        screen.key("Num_Lock")
    wait_until(lambda: lit() == on, 3, f"NumLock {'on' if on else 'off'}")


def check_keypad_steps(test, program, quiet):
    """Each of KEYPAD_STEPS pressed on `program`'s horizontal line, which started at 200, a
    subtest each: the line stands where the step says once it has been still for `quiet`
    seconds. NumLock is off again at the test's end."""
    screen = program.screen
    test.addCleanup(set_numlock, screen, False)
    for numlock, key, modifiers, top in KEYPAD_STEPS:
        with test.subTest(numlock=numlock, key=key, modifiers=modifiers):
            set_numlock(screen, numlock)
            screen.key(key, *modifiers)
            test.assertEqual(steady(lambda: program.line_rect()[:2], quiet), (0, top))


# What the keyboard can type (Screen.type_text); anything else is pasted.
TYPEABLE = set("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789- ")


class User:
    def __init__(self, program, model, timeout=5.0):
        self.program, self.screen, self.model = program, program.screen, model
        self.timeout = timeout  # for each answer of the program (longer under valgrind)

    # ---- what the program shows ----
    def expected(self):
        return {
            "running": True,
            "focused": True,
            "bubble": self.model.bubble,
            "line": self.model.line() if self.model.line_on_screen() else None,
            "title": self.model.name,
        }

    def observed(self):
        p, model = self.program, self.model
        try:
            return {
                "running": p.proc.poll() is None,
                "focused": p.focused(),
                "bubble": p.bubble_rect()[:2],
                "line": p.line_rect()[:2] if model.line_on_screen() else None,
                "title": self.screen.title(p.line),
            }
        except Exception as error:  # the windows are gone
            return {"running": p.proc.poll() is None, "error": repr(error)}

    def settled(self):
        """What the program shows once it agrees with the model, or after the timeout."""
        return eventually(self.observed, self.expected(), self.timeout)

    # ---- keys and drags ----
    def press(self, key, modifiers=()):
        self.screen.key(key, *modifiers)
        self.model.key(key, modifiers)

    def drag(self, to, across, sideways, steps=8):
        """Takes the line at `across` on its length and drags it until it stands at `to`,
        straying `sideways` pixels off its axis on the way. The line must be on screen."""
        self.settled()  # the line must be in place before it is taken
        start = self.model.position + 1  # the middle row or column of the line
        along = [start + (to - self.model.position) * i // steps for i in range(steps + 1)]
        off = [across + sideways * i // steps for i in range(steps + 1)]
        points = list(zip(off, along) if not self.model.vertical else zip(along, off))
        self.screen.move_pointer(*points[0])
        self.screen.button(1, True)
        for point in points[1:]:
            time.sleep(0.01)
            self.screen.move_pointer(*point)
        self.screen.button(1, False)
        self.model.drag(to - self.model.position)
        # The program holds the pointer while it drags; a click sent before it lets go
        # would reach the line instead of the window under the pointer. A slow program
        # (valgrind) may not even have taken it yet, so first wait until it has followed
        # the whole drag.
        self.settled()
        wait_until(self._pointer_free, self.timeout, "the program to let go of the pointer")

    def _pointer_free(self):
        x = self.screen.x
        status = self.screen.root.grab_pointer(
            False, 0, X.GrabModeAsync, X.GrabModeAsync, X.NONE, X.NONE, X.CurrentTime
        )
        if status != X.GrabSuccess:
            return False
        x.ungrab_pointer(X.CurrentTime)
        x.sync()
        return True

    # ---- the menu and its prompts ----
    def bubble_on_screen(self):
        x, y = self.model.bubble
        width, height = self.program.session.width, self.program.session.height
        return 0 <= x <= width - BUBBLE_SIZE[0] and 0 <= y <= height - BUBBLE_SIZE[1]

    def menu(self, command, answer=None, typed=False):
        """Chooses `command` from the bubble's menu; a prompt gets `answer` (None cancels it),
        typed on the keyboard or pasted."""
        self.settled()  # the bubble must be in place before it is clicked
        self.program.menu_command(*MENU_PATHS[command], timeout=self.timeout)
        self._pointer_aside()  # a pointer resting on the bubble would bring up its hint
        if command in ("typed", "rename"):
            self._answer(MOVE_CAPTION if command == "typed" else RENAME_CAPTION, answer, typed)
        kept = None if answer is None else in_field(answer)
        {
            "start": self.model.move_to_start,
            "centre": self.model.move_to_centre,
            "end": self.model.move_to_end,
            "typed": lambda: self.model.move_to_typed(kept),
            "rename": lambda: self.model.rename(kept),
        }.get(command, lambda: None)()
        if command != "close":
            wait_until(self.program.focused, self.timeout, "the line to take the focus back")

    def _answer(self, caption, answer, typed):
        self.program.prompt(caption, self.timeout)  # open and holding the focus
        self.screen.key("BackSpace")  # the field opens empty or with its value selected
        if answer is None:
            self.screen.type_text("abc")
            self.screen.key("Escape")
        else:
            if typed:
                assert set(answer) <= TYPEABLE, answer
                self.screen.type_text(answer)
            elif answer:
                with ClipboardOwner(self.program.session.name, answer) as clipboard:
                    self.screen.key("v", "Control_L")
                    if not clipboard.served.wait(self.timeout):
                        raise AssertionError("the prompt did not take the pasted text")
            self.screen.key("Return")
        wait_until(lambda: not self.program.others(), self.timeout, "the prompt to close")

    def _pointer_aside(self):
        """A place away from the line and its bubble."""
        width, height = self.program.session.width, self.program.session.height
        far = self.model.position < self.model.extent // 2
        if self.model.vertical:
            self.screen.move_pointer(width - 5 if far else 5, height - 5)
        else:
            self.screen.move_pointer(width - 5, height - 5 if far else 5)
