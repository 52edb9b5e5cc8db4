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
- a right click on the bubble before the line has read the release of a drag or the
  answer of the menu closed before it (the line stopped): the menu opens;
- the menu's helper, which also shows the prompt that follows a menu choice, leaves (and is
  reaped) within 10 s of its last dialog, and the next right click brings a fresh one; one
  killed with its menu or prompt open is reaped, and the line and its menu work on;
- a normal run that uses the menu and both prompts writes no file and prints nothing,
  also without XDG_RUNTIME_DIR;
- nothing that concerns the line (a quiet second, another window moving away from it)
  wakes it: it sleeps instead of spinning;
- another client unmapping, withdrawing, bordering, reparenting or resizing a window of
  ours: undone within a second, the keys reach the line after a click; its move stays a
  move;
- a primary monitor wholly or partly off the X screen: the line stands on the screen;
- the keypad with NumLock on and off, with Shift and without;
- every _NET_ACTIVE_WINDOW request carries a time, and reaches the manager before the
  FocusIn of the focus request made with it;
- the window manager killed with a prompt open: the prompt keeps the focus;
- X errors with GUIDELINE_X_ERRORS=1: the foreseen ones of races print nothing, an
  unforeseen one is printed.
"""

import collections
import os
import signal
import subprocess
import tempfile
import time
import unittest

from Xlib import X, Xutil, display, error
from Xlib.protocol import event

import child_process
from line_model import bubble_beside
from polling import changed, eventually, wait_until
from program import Program
from screen import Screen
from user_actions import MENU_PATHS, MOVE_CAPTION, RENAME_CAPTION, check_keypad_steps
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

        def lower_bubble_then_line(program):
            # Back on top after the first, the line was raised where it already stood
            # highest: a raise with no restack to see, which must not hide the second.
            lower(program.bubble)
            SCREEN.x.sync()
            self.assertNotEqual(
                changed(program.bubble_centre_pixel, [magenta]), magenta, "the bubble is back"
            )
            lower(program.line)

        actions = {
            "XLowerWindow on the line": lambda p: lower(p.line),
            "XLowerWindow on the bubble": lambda p: lower(p.bubble),
            "XLowerWindow on the bubble, then on the line": lower_bubble_then_line,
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


class KeptAsMade(unittest.TestCase):
    """Whatever another client does to the program's windows comes undone within a second:
    they stand where the program made them, show, and take the keys after a click."""

    def assert_as_made(self, program, top):
        """The line at `top` across the screen, on the root, without a border and showing,
        its bubble beside it, the application window mapped, and a click on the line then
        Down moving it 10 px."""
        line = program.line
        self.assertEqual(eventually(program.line_rect, (0, top, WIDTH, 3), 1.5), (0, top, WIDTH, 3))
        self.assertEqual(eventually(lambda: line.query_tree().parent, SCREEN.root), SCREEN.root)
        self.assertEqual(eventually(lambda: line.get_geometry().border_width, 0), 0, "no border")
        self.assertTrue(eventually(program.line_shows, True), "the line shows")
        expected = bubble_beside(False, (WIDTH, HEIGHT), top)
        self.assertEqual(program.bubble_at(expected), expected)
        self.assertTrue(eventually(lambda: SCREEN.viewable(program.bubble), True), "bubble")
        self.assertTrue(
            eventually(lambda: program.application() is not None, True, 1.5),
            "the application window is mapped again",
        )
        SCREEN.click(WIDTH // 2, top + 1)
        wait_until(program.focused, 3, "the line's focus after a click")
        SCREEN.key("Down")
        self.assertEqual(program.line_at((0, top + 10)), (0, top + 10), "Down after a click")
        self.assertIsNone(program.proc.poll(), "still running")

    def test_another_clients_unmap_withdraw_border_reparent_or_resize_comes_undone(self):
        magenta = (255, 0, 255)

        def withdraw(window):
            window.unmap()
            SCREEN.root.send_event(
                event.UnmapNotify(window=window, event=SCREEN.root, from_configure=False),
                event_mask=X.SubstructureRedirectMask | X.SubstructureNotifyMask,
            )

        def reparent(program):
            holder = SCREEN.ordinary_window(magenta)
            self.addCleanup(lambda: (holder.destroy(onerror=error.CatchError()), SCREEN.x.sync()))
            program.line.reparent(holder, 50, 60)

        actions = {
            "the application window unmapped": lambda p: p.application().unmap(),
            "the application window withdrawn": lambda p: withdraw(p.application()),
            "the line unmapped": lambda p: p.line.unmap(),
            "the bubble unmapped": lambda p: p.bubble.unmap(),
            "a border of 20 on the line": lambda p: p.line.configure(border_width=20),
            "a border of 20 on the bubble": lambda p: p.bubble.configure(border_width=20),
            "the line reparented into another window": reparent,
            "the line resized": lambda p: p.line.configure(width=300, height=40),
        }
        for name, action in actions.items():
            with self.subTest(action=name), Program(SESSION, SCREEN, "0", "300", "Kept") as p:
                action(p)
                SCREEN.x.sync()
                self.assert_as_made(p, 300)
                if "bubble" in name:
                    self.assertEqual(p.bubble.get_geometry().border_width, 0)

    def test_another_clients_move_stays_a_move(self):
        with Program(SESSION, SCREEN, "0", "300", "Moved") as program:
            program.line.configure(x=40, y=420)
            SCREEN.x.sync()
            # The move handler runs: pinned to its axis (the line has the focus), the
            # bubble beside it.
            self.assert_as_made(program, 420)


class PrimaryMonitorOffTheScreen(unittest.TestCase):
    """A primary monitor counts as its part on the X screen; one wholly off the screen
    gives way to the first monitor on it."""

    def setUp(self):
        # A session of its own: the monitors are the server's, for every client.
        self.session = Session(WIDTH, HEIGHT).start()
        self.addCleanup(self.session.stop)
        self.screen = Screen(self.session)

    def xrandr(self, *args):
        subprocess.run(["xrandr", *args], env=self.session.env(), check=True, timeout=10)

    def test_the_line_stands_on_the_screen_part_of_the_primary_monitor(self):
        monitors = {
            # name: (xrandr geometry, the line's expected root rectangle at "0 200")
            "1 x 1 far off the screen": ("1/1x1/1+5000+5000", (0, 200, WIDTH, 3)),
            "as large as the screen, beside it": (
                f"{WIDTH}/1x{HEIGHT}/1+{WIDTH}+0",
                (0, 200, WIDTH, 3),
            ),
            "half off the right edge": (f"{WIDTH}/1x{HEIGHT}/1+512+0", (512, 200, WIDTH - 512, 3)),
        }
        for name, (geometry, expected) in monitors.items():
            with self.subTest(monitor=name):
                self.xrandr("--setmonitor", "*off", geometry, "none")
                program = Program(self.session, self.screen, "0", "200", "Monitor")
                try:
                    program.wait_windows()
                    self.assertEqual(eventually(program.line_rect, expected), expected)
                finally:
                    program.stop()
                    self.xrandr("--delmonitor", "off")


class KeypadWithNumLock(unittest.TestCase):
    def test_keypad_digits_with_numlock_arrows_without_and_shift_between(self):
        with Program(SESSION, SCREEN, "0", "200") as program:
            check_keypad_steps(self, program, 0.2)


def events_so_far(x):
    """The events that the server has sent `x` until now (read, and so gone from its
    queue)."""
    x.sync()
    return [x.next_event() for _ in range(x.pending_events())]


class FocusRequests(unittest.TestCase):
    """Every _NET_ACTIVE_WINDOW of the program carries a real X time (the user's event's
    or the server's), never 0: mutter logs such a request as a buggy client's."""

    def test_every_active_window_request_carries_a_time(self):
        watcher = display.Display(SESSION.name)
        self.addCleanup(watcher.close)
        root = watcher.screen().root
        root.change_attributes(event_mask=X.SubstructureNotifyMask)
        watcher.sync()
        active = watcher.intern_atom("_NET_ACTIVE_WINDOW")
        with Program(SESSION, SCREEN, "0", "200", "Timed") as program:
            application = program.application().id
            SCREEN.click(WIDTH // 2, 201)  # a click: the click's time
            program.menu_command(*MENU_PATHS["nothing"])
            program.menu_command(*MENU_PATHS["rename"])
            program.prompt(RENAME_CAPTION)
            SCREEN.key("Escape")
            program.prompt_closed()
            times = [
                e.data[1][1]
                for e in events_so_far(watcher)
                if e.type == X.ClientMessage
                and e.client_type == active
                and e.window.id == application
            ]
        self.assertGreaterEqual(len(times), 2, "at the start and after the click at least")
        self.assertNotIn(0, times, f"the requests' times: {times}")

    def test_the_manager_hears_of_a_focus_request_before_the_focus_moves(self):
        """The program's _NET_ACTIVE_WINDOW reaches the manager before the FocusIn that its
        own XSetInputFocus brings, for a click and after a prompt. awesome, reading the
        prompt's unmapping and the line's FocusIn in one batch (a loaded machine), first
        carries out the change it has pending from the unmapping, the focus to a window of
        its own, then takes the FocusIn for the line's focus, and a later activation for one
        already done: the line lost the keys. Told first, it focuses the line itself. On a
        server without a manager, where the program itself asks for the focus after the
        prompt as well (openbox gives it back first)."""
        session = Session(WIDTH, HEIGHT, None).start()
        self.addCleanup(session.stop)
        screen = Screen(session)
        watcher = display.Display(session.name)
        self.addCleanup(watcher.close)
        watcher.screen().root.change_attributes(event_mask=X.SubstructureNotifyMask)
        active = watcher.intern_atom("_NET_ACTIVE_WINDOW")
        with Program(session, screen, "0", "200", "Told") as program:
            application = watcher.create_resource_object("window", program.application().id)
            application.change_attributes(event_mask=X.FocusChangeMask)
            wait_until(program.focused, 5, "the line's focus at its start")
            other = watcher.screen().root.create_window(300, 400, 200, 100, 0, 0)
            other.map()  # another client's window takes the focus
            watcher.sync()
            wait_until(lambda: screen.viewable(other), 5, "the other window mapped")
            other.set_input_focus(X.RevertToParent, X.CurrentTime)
            watcher.sync()
            self.assertFalse(program.focused(), "the focus left the line")
            for action in ("click", "prompt"):
                with self.subTest(action):
                    events_so_far(watcher)
                    if action == "click":
                        screen.click(WIDTH // 2, 201)
                        wait_until(program.focused, 5, "the line's focus")
                    else:
                        program.menu_command(*MENU_PATHS["rename"])
                        program.prompt(RENAME_CAPTION)
                        events_so_far(watcher)
                        screen.key("Escape")
                        program.prompt_closed()
                    seen = []
                    for e in events_so_far(watcher):
                        if e.type == X.FocusIn and e.mode == X.NotifyNormal:
                            seen.append("FocusIn")
                        elif e.type == X.ClientMessage and e.client_type == active:
                            seen.append("_NET_ACTIVE_WINDOW")
                    self.assertIn("FocusIn", seen)
                    self.assertEqual(seen[0], "_NET_ACTIVE_WINDOW", f"in this order: {seen}")


class WindowManagerKilledWithAPromptOpen(unittest.TestCase):
    def test_the_prompt_keeps_the_focus_and_takes_the_keys(self):
        session = Session(WIDTH, HEIGHT).start()
        self.addCleanup(session.stop)
        screen = Screen(session)
        program = Program(session, screen, "0", "200", "Prompted")
        self.addCleanup(program.stop)
        program.wait_ready()
        program.menu_command(*MENU_PATHS["typed"])
        prompt = program.prompt(MOVE_CAPTION)
        session.manager_proc.kill()
        session.manager_proc.wait(5)
        # The prompt's frame goes with the manager, and the prompt is a child of the root.
        wait_until(lambda: prompt.query_tree().parent == screen.root, 5, "the prompt unframed")
        wait_until(
            lambda: screen.focus() == prompt,
            2,
            lambda: f"the prompt's focus: it is on {screen.describe_focus()}",
        )
        screen.type_text("100")
        screen.key("Return")
        self.assertEqual(program.line_at((0, 100)), (0, 100), "the answer reached the line")


def stderr_at_end(program):
    """What the program wrote on stderr, once it has ended (asked to, if it still runs)."""
    child_process.stop(program.proc)
    return program.stderr_text()


class XErrors(unittest.TestCase):
    """With GUIDELINE_X_ERRORS=1 the program prints the X errors that no request of its
    own foresees, and no other: races with other clients' destroying and unmapping print
    nothing."""

    def start(self, *args):
        program = Program(SESSION, SCREEN, *args, env={"GUIDELINE_X_ERRORS": "1"})
        self.addCleanup(program.stop)
        return program.wait_ready()

    def destroy(self, window):
        SCREEN.x.create_resource_object("window", window.id).destroy(onerror=error.CatchError())
        SCREEN.x.sync()

    def rest_on_the_bubble(self, program):
        x, y, w, h = program.bubble_rect()
        SCREEN.move_pointer(x + w // 2, y + h // 2)
        time.sleep(0.8)  # the hint comes after half a second

    def test_foreseen_errors_print_nothing(self):
        def hint_then_bubble_destroyed(p):
            self.rest_on_the_bubble(p)
            self.destroy(p.bubble)

        def line_destroyed_while_dragged(p):
            SCREEN.move_pointer(400, 201)
            SCREEN.button(1, True)
            for dy in (5, 10, 15):
                SCREEN.move_pointer(400, 201 + dy)
            self.destroy(p.line)
            SCREEN.button(1, False)

        def windows_come_and_go(p):
            for _ in range(30):
                w = SCREEN.root.create_window(0, 0, 50, 50, 0, X.CopyFromParent)
                w.map()
                SCREEN.x.flush()
                w.destroy()
            SCREEN.x.sync()
            SCREEN.key("Down")
            self.assertEqual(p.line_at((0, 210)), (0, 210))

        def unmapped_then_clicked(p):
            p.application().unmap()
            SCREEN.x.flush()
            SCREEN.click(WIDTH // 2, 201)
            wait_until(p.focused, 3, "the line's focus after the click")
            SCREEN.key("Down")
            self.assertEqual(p.line_at((0, 210)), (0, 210))

        races = {
            "the hint shown, then the bubble destroyed": hint_then_bubble_destroyed,
            "the line destroyed while dragged": line_destroyed_while_dragged,
            "other windows mapped and destroyed at once": windows_come_and_go,
            "the application window unmapped, then a click": unmapped_then_clicked,
        }
        for name, race in races.items():
            with self.subTest(race=name):
                program = self.start("0", "200", "Raced")
                try:
                    race(program)
                    time.sleep(0.3)
                finally:
                    printed = stderr_at_end(program)
                self.assertEqual(printed, "", name)

    def test_an_unforeseen_error_is_printed(self):
        program = self.start("0", "200", "Unforeseen")
        # Another client frees the program's colormap: the hint's window, made at its first
        # show, fails with BadColor, which no request of ours foresees.
        colormap = program.line.get_attributes().colormap
        colormap.free(onerror=error.CatchError())
        SCREEN.x.sync()
        self.rest_on_the_bubble(program)
        SCREEN.key("Down")
        self.assertEqual(program.line_at((0, 210)), (0, 210), "the program carries on")
        lines = stderr_at_end(program).splitlines()
        self.assertTrue(lines, "the error is printed")
        self.assertTrue(all(line.startswith("guideline: X error: ") for line in lines), lines)
        self.assertIn("BadColor", lines[0])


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


def parked(pid):
    """Whether the helper `pid` waits for its next request: blocked in read() on its stdin,
    its last answer written."""
    with open(f"/proc/{pid}/syscall") as f:
        return f.read().split()[:2] == ["0", "0x0"]


class ARightClickBeforeTheLineHasReadTheLastAction(unittest.TestCase):
    """On a busy machine (here the line stopped) a right click on the bubble can come before
    the line has read what went before it; the menu still opens. A drag holds the pointer as
    long as the button and no longer, and a menu's answer is taken before the X events that
    came after it."""

    def test_after_a_drag_before_the_line_has_read_the_release(self):
        with Program(SESSION, SCREEN, "0", "200", "Busy") as program:
            SCREEN.move_pointer(WIDTH // 2, 201)
            SCREEN.button(1, True)
            SCREEN.move_pointer(WIDTH // 2, 251)
            self.assertEqual(program.line_at((0, 250)), (0, 250), "the drag under way")
            bubble = program.bubble_at(bubble_beside(False, (WIDTH, HEIGHT), 250))
            os.kill(program.proc.pid, signal.SIGSTOP)
            try:
                SCREEN.button(1, False)
                SCREEN.click(bubble[0] + 35, bubble[1] + 30, 3)
            finally:
                os.kill(program.proc.pid, signal.SIGCONT)
            wait_until(SCREEN.keyboard_grabbed, 5, "the menu to take the keys")
            self.assertTrue(program.others(), "the menu is shown")
            SCREEN.key("Escape")
            wait_until(lambda: not SCREEN.keyboard_grabbed(), 5, "the menu to close")
            self.assertEqual(program.line_at((0, 250)), (0, 250), "the drag ended there")

    def test_after_escape_before_the_line_has_the_menus_answer(self):
        with Program(SESSION, SCREEN, "0", "200", "Busy") as program:
            program.open_menu()
            helper = child_process.children(program.proc.pid)[0]
            x, y, w, h = program.bubble_rect()
            os.kill(program.proc.pid, signal.SIGSTOP)
            try:
                SCREEN.key("Escape")
                wait_until(lambda: parked(helper), 5, "the helper to answer")
                SCREEN.click(x + w // 2, y + h // 2, 3)
            finally:
                os.kill(program.proc.pid, signal.SIGCONT)
            wait_until(SCREEN.keyboard_grabbed, 5, "the second menu to take the keys")
            self.assertTrue(program.others(), "the second menu is shown")
            SCREEN.key("Escape")
            wait_until(lambda: not SCREEN.keyboard_grabbed(), 5, "the menu to close")
            program.menu_command(*MENU_PATHS["end"])
            self.assertEqual(program.line_at((0, HEIGHT - 3)), (0, HEIGHT - 3))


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
