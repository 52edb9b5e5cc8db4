"""One table of hostile things that happen to a running line, for every Linux backend:

- the X connection lost in every state (idle, dragging, menu open, either prompt open), by
  the server going away or by `xkill -id` on the line: status 1, one line on stderr, no
  signal and no core, and no process of ours left;
- a window of ours destroyed by another client: the program ends cleanly, leaving no
  window of its own on screen;
- another client lowering the line or setting _NET_WM_STATE_BELOW on it: it comes back
  above an ordinary window;
- bidirectional controls in the name: the readout's coordinate line keeps its pixels;
- names that are huge, invalid UTF-8, control characters, right-to-left, emoji, markup:
  shown literally, and the line keeps working;
- right clicks while the menu is on its way (a quick double click, its helper stopped):
  one menu opens, and the menu works afterwards;
- the menu's helper, which also shows the prompt that follows a menu choice, leaves (and is
  reaped) within 10 s of its last dialog, and the next right click brings a fresh one; one
  killed with its menu or prompt open is reaped, and the line and its menu work on;
- a normal run that uses the menu and both prompts writes no file and prints nothing,
  also without XDG_RUNTIME_DIR;
- nothing that concerns the line (a quiet second, another window moving away from it)
  wakes it: it sleeps instead of spinning.
"""

import collections
import os
import signal
import tempfile
import time
import unittest

from Xlib import X, Xutil, error

import child_process
from polling import changed, eventually, wait_until
from program import Program
from screen import Screen
from user_actions import MENU_PATHS, MOVE_CAPTION, RENAME_CAPTION
from x_session import Session

WIDTH, HEIGHT = 1024, 768
INVALID_UTF8 = os.fsdecode(b"ab\xff\xfe\xc3(\xe2\x82")  # reaches argv as these bytes


def setUpModule():
    global SESSION, SCREEN
    SESSION = Session(WIDTH, HEIGHT)
    SCREEN = SESSION.start_for_module()


class LosingTheXConnection(unittest.TestCase):
    """Status 1 and one line on stderr, never a signal, whatever the program was doing."""

    def setUp(self):
        # A crash would leave a core in the program's working directory.
        self.workdir = tempfile.TemporaryDirectory()
        self.addCleanup(self.workdir.cleanup)
        child_process.allow_core_files(self)

    def start(self, session, screen):
        program = Program(session, screen, "0", "200", "Lost", cwd=self.workdir.name)
        self.addCleanup(program.stop)
        return program.wait_ready()

    @staticmethod
    def enter(state, program):
        """Brings the program into `state`; returns what must be undone after the loss."""
        screen = program.screen
        if state == "dragging":
            screen.move_pointer(400, 201)
            screen.button(1, True)
            for dy in (5, 10, 15):
                screen.move_pointer(400, 201 + dy)
            eventually(lambda: program.line_rect()[1], 215)
            return lambda: screen.button(1, False)
        if state == "menu":
            program.open_menu()
        elif state in ("rename prompt", "move prompt"):
            program.menu_command(*MENU_PATHS["rename" if state == "rename prompt" else "typed"])
            program.prompt(RENAME_CAPTION if state == "rename prompt" else MOVE_CAPTION)
        return lambda: None

    def assert_ended_cleanly(self, program, helpers):
        status = program.wait_exit()
        self.assertEqual(status, 1, "status 1, not a signal")
        lines = program.stderr_text().splitlines()
        self.assertEqual(len(lines), 1, lines)
        self.assertEqual(os.listdir(self.workdir.name), [], "no core file")
        for pid in helpers:
            wait_until(lambda: child_process.ended(pid), 5, f"the helper process {pid} to end")

    def test_the_program_ends_with_status_1_and_one_line_whatever_it_was_doing(self):
        for state in ("idle", "dragging", "menu", "rename prompt", "move prompt"):
            for how in ("server killed", "xkill on the line"):
                with self.subTest(state=state, how=how):
                    if how == "server killed":
                        session = Session(WIDTH, HEIGHT).start()
                        self.addCleanup(session.stop)
                        screen = Screen(session)
                    else:
                        session, screen = SESSION, SCREEN
                    program = self.start(session, screen)
                    undo = self.enter(state, program)
                    helpers = child_process.children(program.proc.pid)
                    if how == "server killed":
                        session.end_server()
                        self.assert_ended_cleanly(program, helpers)
                        session.remove_server_leftovers()
                    else:
                        session.run(["xkill", "-id", str(program.line.id)])
                        self.assert_ended_cleanly(program, helpers)
                        undo()
                        session.x.sync()
                    program.stop()


class OtherClients(unittest.TestCase):
    def start(self, *args, **kwargs):
        program = Program(SESSION, SCREEN, *args, **kwargs)
        self.addCleanup(program.stop)
        return program.wait_ready()

    def test_a_window_of_ours_destroyed_by_another_client_ends_the_program_cleanly(self):
        for which in ("line", "bubble", "managed"):
            with self.subTest(window=which):
                program = self.start("0", "300", "Destroyed")
                window = {
                    "line": program.line,
                    "bubble": program.bubble,
                    "managed": (program.managed_windows() or [program.line])[0],
                }[which]
                caught = error.CatchError()
                SCREEN.x.create_resource_object("window", window.id).destroy(onerror=caught)
                SCREEN.x.sync()
                status = program.wait_exit()
                self.assertIn(status, (0, 1), "ended, and not by a signal")
                self.assertLessEqual(len(program.stderr_text().splitlines()), 1)
                self.assertEqual(
                    program.windows(with_off_screen=True), [], "no window of ours left"
                )
                program.stop()

    def test_lowered_or_set_below_by_another_client_the_line_comes_back_on_top(self):
        magenta = (255, 0, 255)
        cover = SCREEN.ordinary_window(magenta)
        self.addCleanup(lambda: (cover.destroy(), SCREEN.x.sync()))

        def lower(window):
            window.configure(stack_mode=X.Below, onerror=error.CatchError())

        def wmctrl_below(program):
            managed = program.managed_windows() or [program.line]
            SESSION.run(["wmctrl", "-i", "-r", hex(managed[0].id), "-b", "add,below"])

        actions = {
            "XLowerWindow on the line": lambda p: lower(p.line),
            "XLowerWindow on the bubble": lambda p: lower(p.bubble),
            "wmctrl -b add,below": wmctrl_below,
            "the ordinary window raised": lambda p: cover.configure(stack_mode=X.Above),
        }
        for name, action in actions.items():
            with self.subTest(action=name):
                program = self.start("0", "300", "Above")
                self.assertEqual(SCREEN.pixel(700, 600), magenta, "the cover is there")
                self.assertTrue(eventually(program.line_shows, True), "above at first")
                action(program)
                SCREEN.x.sync()
                SCREEN.window_manager_sync()
                self.assertTrue(eventually(program.line_shows, True), "the line shows")
                self.assertNotEqual(
                    changed(program.bubble_centre_pixel, [magenta]), magenta, "the bubble shows"
                )
                program.stop()


def bubble_halves(program):
    """The bubble's pixels inside its shape, as its upper and its lower half (the name
    line and the coordinate line of a two-line readout: the text is centred both ways);
    pixels outside the shape read as None."""
    x, y, w, h = program.bubble_rect()
    image = SCREEN.pixels(x, y, w, h)
    inside = set()
    for r in SCREEN.shape_rectangles(program.bubble):
        inside |= {(r.x + i, r.y + j) for i in range(r.width) for j in range(r.height)}
    masked = [
        [p if (c, row) in inside else None for c, p in enumerate(line)]
        for row, line in enumerate(image)
    ]
    return masked[: h // 2], masked[h // 2 :]


def ink_columns(half):
    """The columns that carry text: a pixel other than the bubble's own colour (the
    commonest one inside the shape)."""
    colour = collections.Counter(p for row in half for p in row if p is not None)
    colour = colour.most_common(1)[0][0]
    return [c for c in range(len(half[0])) if any(row[c] not in (None, colour) for row in half)]


class Names(unittest.TestCase):
    def shown(self, name, position="460"):
        """The bubble's two halves and the taskbar text of a vertical line with this name;
        the line must still step on a key."""
        with Program(SESSION, SCREEN, "1", position, name) as program:
            halves = bubble_halves(program)
            title = SCREEN.title((program.managed_windows() or [program.line])[0])
            SCREEN.key("Right")
            self.assertEqual(program.line_at((int(position) + 10, 0)), (int(position) + 10, 0))
            self.assertIsNone(program.proc.poll(), "still running")
        return halves, title

    def test_bidirectional_controls_in_the_name_leave_the_coordinate_line_alone(self):
        (_, plain), _ = self.shown("abc")
        self.assertTrue(ink_columns(plain), "a coordinate line is drawn")
        for name in ("\u202eabc", "abc\u202e", "\u202babc", "\u2067abc"):
            with self.subTest(name=ascii(name)):
                (_, lower), _ = self.shown(name)
                self.assertTrue(
                    lower == plain,
                    "the coordinate line's pixels differ: ink in "
                    f"columns {ink_columns(lower)}, plainly {ink_columns(plain)}",
                )

    def test_strange_names_are_shown_literally_and_the_line_keeps_working(self):
        names = {
            "100 000 characters": "N" * 100_000,
            "invalid UTF-8": INVALID_UTF8,
            "control characters": "a\x01b\tc\x1bd\x7f",
            "right to left": "שלום עולם مرحبا",
            "emoji": "\U0001F600 line \U0001F9ED",
            "markup": "<b>x</b>",
            "plain": "x",
        }
        widths = {}
        for what, name in names.items():
            with self.subTest(name=what):
                (upper, lower), title = self.shown(name)
                if what != "invalid UTF-8":
                    self.assertEqual(title, name, "the taskbar text")
                widths[what] = len(ink_columns(upper))
                self.assertTrue(widths[what], "the name is drawn")
                self.assertTrue(ink_columns(lower), "the coordinate is drawn")
        # Markup is drawn as its characters: far wider than the "x" it would make bold.
        self.assertGreater(widths["markup"], 3 * widths["plain"], "markup drawn literally")


class OneMenuAtATime(unittest.TestCase):
    """The line serves its events while the menu's helper is on its way, so right clicks
    can reach the bubble before the menu takes the pointer. (Clicks after that go to the
    menu: the cases end theirs before the first menu can show.)"""

    @staticmethod
    def right_clicks(program, count):
        x, y, w, h = program.bubble_rect()
        SCREEN.move_pointer(x + w // 2, y + h // 2)
        for _ in range(count):
            SCREEN.button(3, True)
            time.sleep(0.005)
            SCREEN.button(3, False)
            time.sleep(0.005)

    def with_the_helper_stopped(self, program, clicks):
        """The helper starts on the right button's press; stopped there, it answers late."""
        x, y, w, h = program.bubble_rect()
        SCREEN.move_pointer(x + w // 2, y + h // 2)
        SCREEN.button(3, True)
        wait_until(lambda: child_process.children(program.proc.pid), 5, "the helper to start")
        helper = child_process.children(program.proc.pid)[0]
        os.kill(helper, signal.SIGSTOP)
        try:
            SCREEN.button(3, False)
            self.right_clicks(program, clicks)
        finally:
            os.kill(helper, signal.SIGCONT)

    def test_right_clicks_while_the_menu_is_on_its_way_open_one_menu_that_works(self):
        cases = {
            "a quick double click": lambda p: self.right_clicks(p, 2),
            "the helper stopped, 300 clicks": lambda p: self.with_the_helper_stopped(p, 300),
        }
        for name, clicks in cases.items():
            with self.subTest(case=name):
                with Program(SESSION, SCREEN, "0", "200", "Twice") as program:
                    clicks(program)
                    wait_until(program.others, 5, "a menu")
                    wait_until(SCREEN.keyboard_grabbed, 5, "the menu to take the keys")
                    SCREEN.key("Escape")
                    wait_until(lambda: not SCREEN.keyboard_grabbed(), 5, "the menu to close")
                    self.assertEqual(program.others(), [], "no second menu")
                    program.menu_command(*MENU_PATHS["end"])
                    self.assertEqual(program.line_at((0, HEIGHT - 3)), (0, HEIGHT - 3))
                    self.assertLessEqual(
                        len(child_process.children(program.proc.pid)), 1, "one helper"
                    )
                    self.assertEqual(program.stderr_text(), "")


class TheHelpersLife(unittest.TestCase):
    def test_the_helper_serves_a_menu_and_its_prompt_then_leaves_within_10_s(self):
        with Program(SESSION, SCREEN, "0", "200", "Life") as program:
            program.open_menu()
            helpers = child_process.children(program.proc.pid)
            self.assertEqual(len(helpers), 1)
            for key in MENU_PATHS["typed"]:
                SCREEN.key(key)
            prompt = program.prompt(MOVE_CAPTION)
            self.assertEqual(child_process.children(program.proc.pid), helpers, "the same one")
            wait_until(lambda: SCREEN.focus() == prompt, 5, "the prompt's focus")
            SCREEN.type_text("300")
            SCREEN.key("Return")
            program.prompt_closed()
            # Gone and reaped: not a zombie left for the line's life.
            wait_until(lambda: not os.path.exists(f"/proc/{helpers[0]}"), 10, "the helper to go")
            self.assertEqual(child_process.children(program.proc.pid), [])
            program.menu_command(*MENU_PATHS["end"])
            self.assertEqual(program.line_at((0, HEIGHT - 3)), (0, HEIGHT - 3))
            self.assertEqual(program.stderr_text(), "")

    def test_a_helper_killed_with_its_dialog_open_leaves_the_line_working(self):
        for dialog in ("menu", "prompt"):
            with self.subTest(dialog=dialog):
                with Program(SESSION, SCREEN, "0", "200", "Killed") as program:
                    if dialog == "menu":
                        program.open_menu()
                    else:
                        program.menu_command(*MENU_PATHS["typed"])
                        program.prompt(MOVE_CAPTION)
                    helper = child_process.children(program.proc.pid)[0]
                    os.kill(helper, signal.SIGKILL)
                    wait_until(
                        lambda: not os.path.exists(f"/proc/{helper}"), 5, "the helper reaped"
                    )
                    wait_until(lambda: not program.others(), 5, "its dialog to go")
                    wait_until(lambda: not SCREEN.keyboard_grabbed(), 5, "its grab to go")
                    program.menu_command(*MENU_PATHS["end"])
                    self.assertEqual(program.line_at((0, HEIGHT - 3)), (0, HEIGHT - 3))
                    self.assertEqual(program.stderr_text(), "")


def process_state(pid):
    """The one-letter state of /proc/PID/stat: S while it sleeps, R while it runs."""
    with open(f"/proc/{pid}/stat") as f:
        return f.read().rsplit(")", 1)[1].split()[0]


def voluntary_switches(pid):
    """The times the process went to sleep, all its threads together."""
    total = 0
    for tid in os.listdir(f"/proc/{pid}/task"):
        with open(f"/proc/{pid}/task/{tid}/status") as f:
            total += sum(int(line.split()[1]) for line in f if line.startswith("voluntary_"))
    return total


class Sleeping(unittest.TestCase):
    """A line that nothing concerns sleeps. X tells it only when something covers it, so
    neither a quiet second nor another window moving 1,000 times away from it wakes it:
    the design's figure is at most one wake-up (a stray focus change), and ten is a fault.
    A keep-above rule that restacks the line when nothing covers it spins, and shows here
    as a running process and as wake-ups by the hundred."""

    SAMPLES = 20
    WAKE_UPS = 10

    def test_an_idle_line_sleeps_over_a_quiet_second_and_while_another_window_moves(self):
        program = Program(SESSION, SCREEN, "0", "200", "Idle")
        self.addCleanup(program.stop)
        program.wait_ready()
        mover = self.window_away_from_the_line()
        pid = program.window_pid
        time.sleep(0.5)  # the program's answer to the new window's focus, if any

        def quiet_second(step):
            time.sleep(1.0 / self.SAMPLES)

        def moves(step):
            for i in range(1000 // self.SAMPLES):
                mover.configure(x=300 + (step * 50 + i) % 200, y=450)
                SCREEN.x.flush()
                time.sleep(0.001)

        for name, between in (("a quiet second", quiet_second), ("1,000 moves", moves)):
            with self.subTest(over=name):
                before = voluntary_switches(pid)
                states = []
                for step in range(self.SAMPLES):
                    between(step)
                    states.append(process_state(pid))
                SCREEN.x.sync()
                woken = voluntary_switches(pid) - before
                self.assertEqual(states, ["S"] * self.SAMPLES, "sleeping at every sample")
                self.assertLess(woken, self.WAKE_UPS, "wake-ups")
        self.assertTrue(program.line_shows(), "the line still shows")

    def window_away_from_the_line(self):
        screen = SCREEN.x.screen()
        window = SCREEN.root.create_window(
            300, 450, 200, 150, 0, screen.root_depth, background_pixel=screen.white_pixel
        )
        window.set_wm_normal_hints(
            flags=Xutil.USPosition | Xutil.USSize, x=300, y=450, width=200, height=150
        )
        window.set_wm_name("mover")
        window.map()
        SCREEN.x.sync()
        self.addCleanup(lambda: (window.destroy(), SCREEN.x.sync()))
        wait_until(lambda: SCREEN.viewable(window), 5, "the moving window")
        return window


class QuietRun(unittest.TestCase):
    def test_menu_and_both_prompts_leave_no_file_and_no_output(self):
        root = tempfile.TemporaryDirectory()
        self.addCleanup(root.cleanup)
        home, tmp, work = (os.path.join(root.name, d) for d in ("home", "tmp", "work"))
        for folder in (home, tmp, work):
            os.mkdir(folder)
        cwd = os.getcwd()
        os.chdir(work)
        try:
            program = Program(
                SESSION,
                SCREEN,
                "0",
                "200",
                "Quiet",
                env={"XDG_RUNTIME_DIR": None, "HOME": home, "TMPDIR": tmp},
            )
        finally:
            os.chdir(cwd)
        self.addCleanup(program.stop)
        program.wait_ready()
        program.menu_command(*MENU_PATHS["nothing"])
        wait_until(lambda: not program.others(), 5, "the menu to close")
        for command, caption, answer in (
            ("rename", RENAME_CAPTION, "Q"),
            ("typed", MOVE_CAPTION, "100"),
        ):
            program.menu_command(*MENU_PATHS[command])
            prompt = program.prompt(caption)
            wait_until(lambda: SCREEN.focus() == prompt, 5, "the prompt's focus")
            SCREEN.type_text(answer)
            SCREEN.key("Return")
            program.prompt_closed()
        self.assertEqual(program.line_at((0, 100)), (0, 100))
        program.menu_command(*MENU_PATHS["close"])
        status = program.wait_exit()
        written = sorted(
            os.path.relpath(os.path.join(d, f), root.name)
            for d, dirs, files in os.walk(root.name)
            for f in files + dirs
        )
        self.assertEqual(
            {
                "status": status,
                "stdout": program.stdout_text(),
                "stderr": program.stderr_text(),
                "written": written,
            },
            {"status": 0, "stdout": "", "stderr": "", "written": ["home", "tmp", "work"]},
        )


if __name__ == "__main__":
    unittest.main()
