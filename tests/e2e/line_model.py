"""The line's rules as a small model, for tests that drive the real program at random and
need to know where the line, its bubble and its taskbar text must be afterwards."""

import re

LINE_THICKNESS = 3
BUBBLE_SIZE = (70, 60)
FIELD_LENGTH = 255  # the prompt's field holds this many UTF-16 units
BLANKS = "".join(map(chr, range(33)))  # codes 0..32, stripped from both ends of answers

_DECIMAL = re.compile(r"[+-]?[0-9]+")
_HEX = re.compile(r"(?:\$|0x|0X|x|X)([0-9A-Fa-f]+)")


def to_int_def(text):
    """Text to a signed 32-bit integer, 0 when it is not one."""
    text = text.strip(BLANKS)
    if _DECIMAL.fullmatch(text):
        value = int(text)
        return value if -(2**31) <= value < 2**31 else 0
    match = _HEX.fullmatch(text)
    if match:
        value = int(match.group(1), 16)
        if value >= 2**32:
            return 0
        return value - 2**32 if value >= 2**31 else value
    return 0


def in_field(text):
    """What the prompt's field keeps of a text put into it."""
    units = text.encode("utf-16-le")[: 2 * FIELD_LENGTH]
    return units.decode("utf-16-le")


def bubble_beside(vertical, screen, position):
    """Where the bubble goes after a move of the line to `position`: below (right of) the
    line while it fits on the screen, else above (left of) it with a gap of the thickness."""
    extent, size = (screen[0], BUBBLE_SIZE[0]) if vertical else (screen[1], BUBBLE_SIZE[1])
    along = (
        position + LINE_THICKNESS
        if position + LINE_THICKNESS + size < extent
        else position - LINE_THICKNESS - size
    )
    return (along, 0) if vertical else (0, along)


def wholly_on_screen(vertical, screen, position):
    """A line that no window manager corrects: wholly on the screen."""
    return 0 <= position <= (screen[0] if vertical else screen[1]) - LINE_THICKNESS


class LineModel:
    """Where one line is: its position along its axis (Top of a horizontal line, Left of a
    vertical one), its bubble's place and its name, on a screen of a given size."""

    def __init__(self, vertical, screen, position, name):
        self.vertical = vertical
        self.screen = screen  # (width, height)
        self.position = position
        self.name = name.strip(" []")  # a command-line name is stored bare
        # The first tick puts the bubble just below or right of the line, off screen or not.
        self.bubble = self._along(position + LINE_THICKNESS)

    @property
    def extent(self):
        """The screen's length along the line's axis."""
        return self.screen[0] if self.vertical else self.screen[1]

    def _along(self, value):
        return (value, 0) if self.vertical else (0, value)

    def line(self):
        """The line's root position."""
        return self._along(self.position)

    def line_on_screen(self):
        """Wholly on screen, where no window manager corrects it."""
        return wholly_on_screen(self.vertical, self.screen, self.position)

    def _place_bubble(self):
        self.bubble = bubble_beside(self.vertical, self.screen, self.position)

    def _move_to(self, position):
        if position != self.position:
            self.position = position
            self._place_bubble()

    def key(self, name, modifiers):
        """A key press on the focused line, with the modifier key names held."""
        held = " ".join(modifiers)
        step = 1 if "Control" in held else 5 if "Shift" in held else 10
        deltas = {"Left": (-step, 0), "Right": (step, 0), "Up": (0, -step), "Down": (0, step)}
        if name in deltas:
            # A step across the axis moves the window too, until it is pinned back.
            self.position += deltas[name][0 if self.vertical else 1]
            self._place_bubble()
        if self.position > self.extent:
            self._move_to(0)
        elif self.position + LINE_THICKNESS < 0:
            self._move_to(self.extent)

    def drag(self, delta):
        """A drag that moved the window, `delta` pixels along the axis in the end."""
        self.position += delta
        self._place_bubble()

    def move_to_start(self):
        self._move_to(0)

    def move_to_centre(self):
        self._move_to(self.extent // 2)

    def move_to_end(self):
        self._move_to(self.extent - LINE_THICKNESS)

    def move_to_typed(self, answer):
        """The "Куда скажут" prompt answered with `answer`, None when cancelled."""
        if answer is None or not answer.strip(BLANKS):
            return
        value = max(to_int_def(answer), 0)
        if self.vertical:
            if value > self.extent:
                value = self.extent - LINE_THICKNESS
            self._move_to(value - LINE_THICKNESS)  # the typed value is the readout's column
        else:
            self._move_to(min(value, self.extent))

    def rename(self, answer):
        """The rename prompt answered with `answer`, None when cancelled."""
        if answer is None:
            return
        answer = answer.strip(BLANKS)
        self.name = f"[{answer}]" if answer else ""
