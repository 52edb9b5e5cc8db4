"""The Windows program under Wine, where it differs from the Linux program: the .exe
itself, show commands, the system's tooltip colour and hint, Alt+F4, Unicode command
lines, and the keyboard coming back from another program's line.

Under Wine the line's X window does not always hold the X keyboard focus itself: after
the program took the keyboard back from another program, the bubble holds it and Wine
hands the keys to the line. So the line's focus is proved here by real key presses."""

import os
import subprocess
import tempfile
import time
import unittest

from Xlib import X, Xatom

import wine_runner
from backends import BACKEND, PROGRAM
from polling import eventually, wait_until
from program import Program
from user_actions import MENU_PATHS, MOVE_CAPTION, RENAME_CAPTION, check_keypad_steps
from x_session import Session

SESSION = Session(1024, 768)
WIDTH, HEIGHT = SESSION.width, SESSION.height
SCREEN = None

# The system's elliptic regions, printed by ellipse_probe.exe (built beside the program),
# and ours (tests/platform/ellipse_spans), in one format.
ELLIPSE_PROBE = os.path.join(os.path.dirname(PROGRAM), "ellipse_probe.exe")
ELLIPSE_SPANS = os.environ.get("GUIDELINE_E2E_ELLIPSE_SPANS", "")

# What the program may import: the system's own libraries and nothing else.
SYSTEM_DLLS = {"kernel32.dll", "user32.dll", "gdi32.dll", "comctl32.dll", "msvcrt.dll"}


def setUpModule():
    global SCREEN
    SCREEN = SESSION.start_for_module()


class TheExecutable(unittest.TestCase):
    def test_is_a_32_bit_gui_program_that_needs_only_system_libraries(self):
        dump = subprocess.run(
            ["i686-w64-mingw32-objdump", "-p", PROGRAM], check=True, capture_output=True, text=True
        ).stdout
        self.assertIn("file format pei-i386", dump)
        self.assertRegex(dump, r"Subsystem\s+00000002\s+\(Windows GUI\)")
        dlls = {
            line.split(":", 1)[1].strip().lower()
            for line in dump.splitlines()
            if "DLL Name:" in line
        }
        self.assertIn("user32.dll", dlls)
        self.assertLessEqual(dlls, SYSTEM_DLLS)

    def test_embeds_its_manifest_and_version(self):
        with open(PROGRAM, "rb") as f:
            image = f.read()
        # The manifest is stored as it was written; the version strings in UTF-16.
        for declaration in (
            b"PerMonitorV2",
            b"Microsoft.Windows.Common-Controls",
            b'version="6.0.0.0"',
        ):
            self.assertIn(declaration, image)
        self.assertIn("OriginalFilename".encode("utf-16-le"), image)
        self.assertIn("guideline.exe".encode("utf-16-le"), image)

    def test_line_shows_the_program_icon(self):
        with Program(SESSION, SCREEN, "0", "200") as p:
            prop = p.line.get_full_property(SCREEN.atom("_NET_WM_ICON"), Xatom.CARDINAL)
        self.assertIsNotNone(prop, "no icon")
        icons, data = {}, list(prop.value)
        while len(data) >= 2:
            width, height = data[0], data[1]
            icons[width] = data[2 : 2 + width * height]
            data = data[2 + width * height :]
        self.assertIn(32, icons)
        # The icon's line: red rows 12 and 13 over a yellow row 14, as ARGB.
        self.assertEqual(
            [icons[32][row * 32 + 5] for row in (12, 13, 14)], [0xFFFF0000, 0xFFFF0000, 0xFFFFFF00]
        )


class StartedByStart(Program):
    """The program started through Wine's `start` with a show command. Its windows carry
    the process id of the process that `start` made, so they are found by their class."""

    def __init__(self, session, screen, show, *args):
        self.show = show
        super().__init__(session, screen, *args)

    def argv(self):
        # `start` takes the program by its Windows path; / is the root of drive Z:.
        windows_path = "Z:" + os.path.abspath(PROGRAM).replace("/", "\\")
        return ["wine", "start", self.show, "/wait", windows_path, *self.args]

    def windows(self, with_off_screen=False):
        return [
            w
            for w in self.screen.client_windows()
            if w.get_wm_class() == ("guideline.exe", "guideline.exe") and self.screen.viewable(w)
        ]


class Startup(unittest.TestCase):
    def test_show_command_is_ignored_and_alt_f4_closes_with_status_0(self):
        for show in ("/min", "/max"):
            with self.subTest(show=show), StartedByStart(SESSION, SCREEN, show, "0", "200") as p:
                # Normal: neither hidden nor stretched over the screen, and it has the keys.
                self.assertEqual(p.line_rect(), (0, 200, WIDTH, 3))
                SCREEN.key("Down")
                self.assertEqual(p.line_at((0, 210)), (0, 210))
                SCREEN.key("F4", "Alt_L")
                self.assertEqual(p.wait_exit(), 0)

    def test_unicode_names_reach_the_taskbar_through_the_wide_command_line(self):
        cases = [
            # the name as given, the taskbar text
            ("Левая граница", "Левая граница"),
            ("[ Ω  ≈ ]", "Ω  ≈"),
            ("日本\U0001F600", "日本\U0001F600"),  # beyond the basic plane: a surrogate pair
        ]
        for name, title in cases:
            with self.subTest(name=name), Program(SESSION, SCREEN, "1", "100", name) as p:
                self.assertEqual(SCREEN.title(p.line), title)
                self.assertEqual(p.line_rect(), (100, 0, 3, HEIGHT))


def region_rows(output):
    """{"l,t,r,b": [(y, left, right), ...]} from the probes' output, one row per pixel row."""
    regions = {}
    for line in output.splitlines():
        key, _, rects = line.partition(":")
        rows = []
        for rect in rects.split():
            left, top, right, bottom = map(int, rect.strip("[]").split(","))
            rows += [(y, left, right) for y in range(top, bottom)]
        regions[key] = sorted(rows)
    return regions


class TheOval(unittest.TestCase):
    # Sizes the bubble's oval is made of, and a few more. Not 3 x 5 and other narrow
    # ones: Wine 8's CreateEllipticRgn returns corrupt rectangles for them (left edges
    # around 2^31), nothing to compare with.
    SIZES = [
        "0,0,1,1",
        "0,0,2,2",
        "0,0,4,4",
        "0,0,7,4",
        "0,0,9,4",
        "0,0,10,10",
        "0,0,70,60",
        "0,0,71,61",
        "0,0,100,30",
        "0,0,200,150",
        "5,7,75,67",
        "-3,-2,20,11",
    ]

    def ours(self, *sizes):
        if not os.path.isfile(ELLIPSE_SPANS):
            self.fail("set GUIDELINE_E2E_ELLIPSE_SPANS to tests/platform/ellipse_spans")
        return region_rows(
            subprocess.run(
                [ELLIPSE_SPANS, *sizes], check=True, capture_output=True, text=True, timeout=30
            ).stdout
        )

    def test_our_elliptic_regions_are_the_systems(self):
        BACKEND.prepare(SESSION.env(), PROGRAM)
        # Into a file: Wine's own processes inherit the output and keep a pipe open.
        with tempfile.TemporaryFile("w+") as output:
            subprocess.run(
                ["wine", ELLIPSE_PROBE, *self.SIZES],
                env=dict(SESSION.env(), **BACKEND.env),
                check=True,
                stdout=output,
                stderr=subprocess.DEVNULL,
                timeout=120,
            )
            output.seek(0)
            system = output.read()
        self.assertEqual(region_rows(system), self.ours(*self.SIZES))

    def test_the_bubbles_x_shape_is_the_region_of_its_rectangle(self):
        with Program(SESSION, SCREEN, "0", "300") as p:
            shape = sorted(
                (y, r.x, r.x + r.width)
                for r in SCREEN.shape_rectangles(p.bubble)
                for y in range(r.y, r.y + r.height)
            )
            self.assertEqual(shape, self.ours("0,0,70,60")["0,0,70,60"])


class Bubble(unittest.TestCase):
    def test_bubble_has_the_system_tooltip_colour_and_black_text(self):
        with Program(SESSION, SCREEN, "0", "300", "Top") as p:
            x, y, w, h = p.bubble_rect()
            box = SCREEN.pixels(x, y, w, h)
            self.assertEqual(box[h // 2][3], wine_runner.TOOLTIP_COLOUR)
            self.assertIn(
                (0, 0, 0),
                {px for row in box[10:50] for px in row[15:55]},
                "no text in the window text colour",
            )

    def test_bidirectional_controls_in_the_name_leave_the_coordinate_line_alone(self):
        def coordinate_rows(name):
            with Program(SESSION, SCREEN, "0", "300", name) as p:
                x, y, w, h = p.bubble_rect()
                return SCREEN.pixels(x, y + h // 2, w, h - h // 2)  # below the name

        plain = coordinate_rows("abc")
        self.assertIn((0, 0, 0), {px for row in plain for px in row}, "no coordinate line")
        # Right-to-left override, embedding and isolate, never closed: they act within
        # the name's own line only.
        for control in ("\u202e", "\u202b", "\u2067"):
            with self.subTest(control=hex(ord(control))):
                self.assertEqual(coordinate_rows(control + "abc"), plain)

    def test_hint_shows_below_the_resting_pointer_and_goes_after_a_while_or_a_key(self):
        with Program(SESSION, SCREEN, "0", "300") as p:
            x, y, w, h = p.bubble_rect()
            for dismiss in ("time", "key"):
                with self.subTest(dismiss=dismiss):
                    SCREEN.move_pointer(x + 30, y + 20)
                    SCREEN.move_pointer(x + 35, y + 30)
                    wait_until(lambda: len(p.others()) == 1, 3, "the hint")
                    hx, hy, hw, hh = SCREEN.rect(p.others()[0])
                    self.assertGreater(hy, y + 30, "the hint is not below the pointer")
                    self.assertGreater(hw, hh, "the hint is not one line of text")
                    if dismiss == "key":
                        SCREEN.key("Down")
                        self.assertEqual(eventually(p.others, []), [], "still shown")
                    else:
                        # On screen for 2.5 s, then gone with the pointer still resting.
                        time.sleep(1.0)
                        self.assertEqual(len(p.others()), 1, "gone too soon")
                        self.assertEqual(eventually(p.others, [], timeout=4), [], "still shown")
                    SCREEN.move_pointer(600, 600)  # leave, so that the next rest counts
                    time.sleep(0.3)


def stays(probe, expected, seconds):
    """Fails as soon as `probe` gives anything but `expected` within `seconds` (a hint
    that may show only after a delay must be watched for longer than that delay)."""
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        value = probe()
        if value != expected:
            return value
        time.sleep(0.02)
    return expected


class HintRule(unittest.TestCase):
    """The hint shows only while the program is active and nothing else of it is open; a
    key press or a click takes it away."""

    @staticmethod
    def hints(p):
        """The program's windows of one line of text: its hint."""

        def one_line(w):
            _, _, width, height = SCREEN.rect(w)
            return width > height and height < 30

        return [w for w in p.others() if one_line(w)]

    @staticmethod
    def rest_on_bubble(p, dx=10, dy=12):
        x, y, _, _ = p.bubble_rect()
        SCREEN.move_pointer(x + dx + 5, y + dy + 5)
        SCREEN.move_pointer(x + dx, y + dy)

    def test_hint_never_shows_while_the_menu_or_a_prompt_is_open(self):
        cases = [
            # what is open, menu keys that open it, its caption, keys that close it
            ("menu", (), None, ("Escape",)),
            ("submenu", ("Down", "Down", "Right"), None, ("Escape", "Escape")),
            ("move prompt", MENU_PATHS["typed"], MOVE_CAPTION, ("Escape",)),
            ("rename prompt", MENU_PATHS["rename"], RENAME_CAPTION, ("Escape",)),
        ]
        with Program(SESSION, SCREEN, "0", "300") as p:
            for what, keys, caption, close in cases:
                with self.subTest(open=what):
                    if keys:
                        p.menu_command(*keys)
                    else:
                        p.open_menu()
                    if caption is not None:
                        p.prompt(caption)
                    # The menu opens right of and below the pointer: rest left of it.
                    self.rest_on_bubble(p)
                    self.assertEqual(
                        stays(lambda: self.hints(p), [], 1.5),
                        [],
                        f"the hint showed with the {what} open: "
                        f"{[SCREEN.rect(w) for w in self.hints(p)]}",
                    )
                    SCREEN.move_pointer(600, 600)
                    SCREEN.keys(*close)
                    p.prompt_closed()

    def test_hint_goes_on_a_click_and_never_shows_while_another_program_is_active(self):
        with Program(SESSION, SCREEN, "0", "300") as mine, Program(
            SESSION, SCREEN, "0", "600"
        ) as other:
            SCREEN.key("Down")  # the line started last is active
            self.assertEqual(other.line_at((0, 610)), (0, 610))
            self.rest_on_bubble(mine)
            self.assertEqual(
                stays(lambda: self.hints(mine), [], 1.5),
                [],
                "the hint showed while another program was active",
            )
            SCREEN.move_pointer(600, 500)
            click_line(mine, 700, 301)  # this program is active now
            for button in (1, 3):
                with self.subTest(button=button):
                    self.rest_on_bubble(mine)
                    wait_until(lambda: len(self.hints(mine)) == 1, 3, "the hint")
                    SCREEN.button(button, True)  # a press on the bubble takes it away
                    self.assertEqual(eventually(lambda: self.hints(mine), []), [])
                    SCREEN.button(button, False)
                    if button == 3:
                        wait_until(lambda: mine.others(), 3, "the menu")
                        SCREEN.key("Escape")
                        mine.prompt_closed()
                    # Leave, so that the next rest counts. Under Wine the program looks
                    # for a pointer gone to the bare desktop every 0.1 s, and nothing on
                    # screen shows when it has seen it: as in the hint test above, a
                    # person's pointer is away for longer than that.
                    SCREEN.move_pointer(600, 500)
                    time.sleep(0.3)


def pointer_free():
    """True when no client holds the pointer: a window manager's move loop has ended."""
    status = SCREEN.root.grab_pointer(
        False, 0, X.GrabModeAsync, X.GrabModeAsync, X.NONE, X.NONE, X.CurrentTime
    )
    if status != X.GrabSuccess:
        return False
    SCREEN.x.ungrab_pointer(X.CurrentTime)
    SCREEN.x.sync()
    return True


def keys_reach(program):
    """Waits until the X focus is on one of the program's windows. After a menu command
    or a prompt the line takes the keys back, under Wine through its bubble, a moment
    after the window manager has refocused a window of its own choice: keys typed before
    go to that window."""
    wait_until(program.takes_keys, 3, "the program to take the keys back")


def click_line(program, x, y):
    """A click on a line: the window manager gives it the X focus, as a person sees before
    typing on. The press may have started openbox's move loop, which holds the pointer
    and the keyboard until it sees the release: the keys go on once it has let go."""
    SCREEN.click(x, y)
    wait_until(lambda: SCREEN.focus() == program.line, 3, "the clicked line's focus")
    wait_until(pointer_free, 3, "the window manager to let go of the pointer after the click")


class KeyboardFromAnotherLine(unittest.TestCase):
    """Two lines are two programs. With the other line focused, an action on this line's
    bubble gives this line the keys again."""

    def test_click_menu_and_prompt_on_the_bubble_take_the_keys_back(self):
        with Program(SESSION, SCREEN, "0", "100") as mine, Program(
            SESSION, SCREEN, "0", "400"
        ) as other:
            SCREEN.key("Down")  # the new line has the keys
            self.assertEqual(other.line_at((0, 410)), (0, 410))

            bx, by, bw, bh = mine.bubble_rect()
            SCREEN.click(bx + bw // 2, by + bh // 2)
            # A person's next key comes later than Wine hands the X focus over.
            time.sleep(0.3)
            SCREEN.key("Down")
            self.assertEqual(mine.line_at((0, 110)), (0, 110))
            self.assertEqual(other.line_rect()[1], 410, "the keys went to the other line")

            click_line(other, 700, 411)  # back to the other line
            SCREEN.key("Up")
            self.assertEqual(other.line_at((0, 400)), (0, 400))
            mine.menu_command(*MENU_PATHS["centre"])
            self.assertEqual(mine.line_at((0, HEIGHT // 2)), (0, HEIGHT // 2))
            keys_reach(mine)
            SCREEN.key("Up", "Control_L")
            self.assertEqual(mine.line_at((0, HEIGHT // 2 - 1)), (0, HEIGHT // 2 - 1))

            click_line(other, 700, 401)
            SCREEN.key("Down")
            self.assertEqual(other.line_at((0, 410)), (0, 410))
            mine.menu_command(*MENU_PATHS["rename"])
            mine.prompt(RENAME_CAPTION)
            SCREEN.key("Escape")
            mine.prompt_closed()
            keys_reach(mine)
            SCREEN.key("Down")
            self.assertEqual(mine.line_at((0, HEIGHT // 2 + 9)), (0, HEIGHT // 2 + 9))
            self.assertEqual(other.line_rect()[1], 410, "the keys went to the other line")


class Keypad(unittest.TestCase):
    def test_keypad_digits_with_numlock_arrows_without_and_shift_between(self):
        with Program(SESSION, SCREEN, "0", "200") as program:
            check_keypad_steps(self, program, 0.3)


class KeysAfterEachCommand(unittest.TestCase):
    """Each menu command, and each prompt answered and cancelled, with this line focused
    before the right-click or another program's: a prompt opens with its field focused
    and its text selected (the first key typed replaces it), and afterwards an arrow key
    moves this line, with no click on it."""

    # the menu command (user_actions.MENU_PATHS), the prompt's caption (None: no prompt), the
    # keys typed into it, the top after the command (None: unchanged), the name after it
    # (None: unchanged), the arrow
    COMMANDS = [
        ("start", "start", None, (), 0, None, "Down"),
        ("centre", "centre", None, (), HEIGHT // 2, None, "Down"),
        ("end", "end", None, (), HEIGHT - 3, None, "Up"),
        # The field holds the top, all selected: "5" replaces it.
        ("typed, answered", "typed", MOVE_CAPTION, ("5", "Return"), 5, None, "Down"),
        ("typed, cancelled", "typed", MOVE_CAPTION, ("5", "Escape"), None, None, "Down"),
        ("renamed", "rename", RENAME_CAPTION, ("x", "Return"), None, "[x]", "Down"),
        ("rename cancelled", "rename", RENAME_CAPTION, ("y", "Escape"), None, None, "Down"),
    ]

    def test_each_command_leaves_the_keys_with_the_line(self):
        for other_first in (False, True):
            with self.subTest(other_first=other_first), Program(
                SESSION, SCREEN, "0", "200", "Top"
            ) as mine, Program(SESSION, SCREEN, "0", "600") as other:
                top, title, other_top = 200, "Top", 600
                SCREEN.key("Down")  # the line started last has the keys
                other_top += 10
                self.assertEqual(other.line_at((0, other_top)), (0, other_top))
                for name, command, caption, typed, after, renamed, arrow in self.COMMANDS:
                    with self.subTest(command=name):
                        if other_first:
                            click_line(other, 700, other_top + 1)
                        mine.menu_command(*MENU_PATHS[command])
                        if caption is not None:
                            mine.prompt(caption)
                            SCREEN.keys(*typed)
                            mine.prompt_closed()
                        top = top if after is None else after
                        title = title if renamed is None else renamed
                        self.assertEqual(eventually(lambda: SCREEN.title(mine.line), title), title)
                        self.assertEqual(mine.line_at((0, top)), (0, top))
                        keys_reach(mine)
                        top += 10 if arrow == "Down" else -10
                        SCREEN.key(arrow)
                        self.assertEqual(mine.line_at((0, top)), (0, top))
                        self.assertEqual(
                            other.line_rect()[1], other_top, "the keys went to the other line"
                        )


if __name__ == "__main__":
    unittest.main()
