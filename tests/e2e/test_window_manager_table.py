"""One table of cases under each window manager people use, each on its own X server with a
panel along the bottom that reserves 30 px (tint2), on a 1280 x 1024 screen: the line starts
at and stays in exactly the place the rules give it, whatever the manager offers (maximise,
tile, resize, move, fullscreen by wmctrl and by its own shortcuts, workspace switches,
Alt+Tab, minimise), stays above an ordinary window raised over it, keeps one taskbar entry
with its name, and keeps the keys.

After each step the line's window must have the rules' geometry (partly or wholly off screen
included), the bubble the rules' place beside it (the readout shows the position the program
holds, and the bubble is placed from that same position, so a bubble where the rules put it
for the line as shown says that the readout and the line agree), and the next arrow key must
step both from there.
"""

import subprocess
import time
import unittest

import child_process
from case_tables import case_per_entry
from line_model import BUBBLE_SIZE, LINE_THICKNESS, LineModel
from polling import changed, eventually, steady, wait_until
from program import Program
from screen import Screen
from user_actions import MENU_PATHS
from wayland_sessions import open_session

WIDTH, HEIGHT = 1280, 1024
NAME = "Table"
MANAGERS = ["openbox-stock", "xfwm4", "marco", "metacity", "mutter", "kwin"]
# Through XWayland (wayland_sessions.py); weston's row is UnderWestonXWayland below.
MANAGERS += ["sway", "mutter-wayland", "kwin-wayland"]
STARTS = [-20, 10, 1010, 1279]  # along the line's axis, horizontal and vertical

# What another program asks of the line's managed window through the window manager:
# (wmctrl arguments, then those that undo it, or None).
WMCTRL_ACTIONS = {
    "maximise": (
        ["-b", "add,maximized_vert,maximized_horz"],
        ["-b", "remove,maximized_vert,maximized_horz"],
    ),
    "maximise-vertically": (["-b", "add,maximized_vert"], None),
    "fullscreen": (["-b", "add,fullscreen"], ["-b", "remove,fullscreen"]),
    "resize": (["-e", "0,-1,-1,640,400"], None),
    "move": (["-e", "0,200,300,-1,-1"], None),
}
# The manager's own shortcuts that would reshape or move a window (see
# window_managers.WindowManager.shortcuts); "move" and "resize" start its keyboard mode, driven by
# arrows and ended with Return.
SHORTCUT_ACTIONS = [
    "maximise",
    "maximise-super",
    "tile-left",
    "tile-right",
    "tile-top",
    "fullscreen",
    "move",
    "resize",
]
KEYBOARD_MODES = ("move", "resize")
XLOGO_COLOURS = ((255, 255, 255), (0, 0, 0))


def step_key(vertical, forward=True):
    return ("Right" if forward else "Left") if vertical else ("Down" if forward else "Up")


class WindowManagerTable:
    """The cases; one class per manager below runs them all in one session."""

    window_manager = None

    @classmethod
    def setUpClass(cls):
        cls.session = open_session(cls.window_manager, WIDTH, HEIGHT)
        cls.screen = Screen(cls.session)
        cls.manager = cls.session.manager

    @classmethod
    def tearDownClass(cls):
        cls.session.stop()

    def setUp(self):
        # A manager that died in an earlier case would leave the later cases without one:
        # start afresh.
        if self.session.manager_proc.poll() is not None:
            type(self).session.stop()
            type(self).setUpClass()

    # ---- the program and what it shows ----
    def start(self, vertical, position):
        program = Program(self.session, self.screen, "1" if vertical else "0", str(position), NAME)
        self.addCleanup(program.stop)
        program.wait_ready()
        return program, LineModel(vertical, (WIDTH, HEIGHT), position, NAME)

    def managed(self, p):
        """The program's window that the manager manages: the invisible application
        window, the one with a WM_CLASS."""
        windows = [w for w in p.managed_windows() if self.screen.wm_class(w)]
        self.assertEqual(len(windows), 1, "one managed window of ours")
        return windows[0]

    def observed(self, p):
        s = self.screen
        pid = p.window_pid
        try:
            entries = [
                s.title(s.x.create_resource_object("window", w)) for w in s.taskbar_entries(pid)
            ]
            return {
                "line": s.rect(p.line),
                "bubble": s.rect(p.bubble),
                "shown": (s.viewable(p.line), s.viewable(p.bubble)),
                "taskbar": entries,
                "running": p.proc.poll() is None,
                "manager running": self.session.manager_proc.poll() is None,
            }
        except Exception as error:  # a window went away
            return {"error": repr(error), "running": p.proc.poll() is None}

    @staticmethod
    def expected(model):
        size = (LINE_THICKNESS, HEIGHT) if model.vertical else (WIDTH, LINE_THICKNESS)
        return {
            "line": (*model.line(), *size),
            "bubble": (*model.bubble, *BUBBLE_SIZE),
            "shown": (True, True),
            "taskbar": [model.name],
            "running": True,
            "manager running": True,
        }

    def assert_as_the_rules_say(self, p, model, quiet=0.3):
        """Once the manager has handled what was sent, the program must show what the rules
        say, and keep showing it for `quiet` seconds (a late correction of the manager's
        would show there)."""
        self.screen.window_manager_sync()
        want = self.expected(model)
        seen = eventually(lambda: self.observed(p), want)
        deadline = time.monotonic() + quiet
        while seen == want and time.monotonic() < deadline:
            time.sleep(0.02)
            seen = self.observed(p)
        self.assertEqual(seen, want)

    def assert_keys_reach_the_line(self, p, model, forward=True):
        key = step_key(model.vertical, forward)
        self.screen.key(key)
        model.key(key, ())
        self.assert_as_the_rules_say(p, model)

    def focus_is_ours(self, p):
        focus = self.screen.focus()
        ours = {
            p.line.id,
            p.bubble.id,
            *(w.id for w in p.managed_windows()),
        }
        return getattr(focus, "id", focus) in ours

    def wmctrl(self, *args):
        self.session.run(["wmctrl", *args])

    def wait_until_handled(self, probe):
        """Returns once the manager has handled what was sent to it before: a barrier where
        it answers one, else `probe`'s value quiet for a while. The state that a request
        brings about may already hold before the manager reads it (mutter and kwin focus a
        new window on its map, so "wmctrl -a" on it changes nothing visible), and a request
        still unread can be handled after a later key: mutter and kwin read their shortcuts
        apart from other clients' requests, and a late activation takes the focus back from
        the window that Alt+Tab chose."""
        if not self.screen.window_manager_sync():
            steady(probe)

    def press_shortcut(self, key, *modifiers):
        """A manager's shortcut as a user gives it: the modifiers held until the manager has
        handled the key. While the key is held the manager's passive grab holds the
        keyboard (kglobalaccel, which takes kwin's keys, lets go at once and kwin grabs a
        moment later, hence the bounded wait; the probe never takes the keyboard, so it
        cannot make that grab fail). openbox's Alt+Tab cycles only while Alt is still down
        once it has taken the Tab; xfwm4 may leave the barrier unanswered until Alt's
        release ends its cycle."""
        held = []
        try:
            for k in (*modifiers, key):
                self.screen.hold_key(k, True)
                held.append(k)
            eventually(self.screen.keyboard_grabbed, True, 0.5)
            self.screen.hold_key(key, False)
            held.remove(key)
            synced = self.screen.window_manager_sync(1.0, required=False)
        finally:
            for k in reversed(held):
                self.screen.hold_key(k, False)
        self.assertIsNone(
            eventually(self.session.manager_proc.poll, None, 0.2),
            f"{self.window_manager} still runs after {modifiers}+{key}",
        )
        self.screen.window_manager_sync()
        return synced

    def switch_window(self):
        """Alt+Tab, chosen on Alt's release."""
        self.press_shortcut(*self.manager.shortcuts["switch"])

    def ordinary_window(self):
        """xlogo over the whole screen: another client's ordinary window, focused."""
        proc = subprocess.Popen(
            ["xlogo", "-geometry", f"{WIDTH}x{HEIGHT}+0+0"],
            env=self.session.env(),
            stdout=subprocess.DEVNULL,
            stderr=subprocess.DEVNULL,
            preexec_fn=child_process.die_with_parent,
        )
        self.addCleanup(child_process.stop, proc)
        found = []

        def mapped():
            found[:] = [
                w for w in self.screen.managed_windows_of_class("XLogo") if self.screen.viewable(w)
            ]
            return bool(found)

        wait_until(mapped, 10, "xlogo")
        return found[0]

    def assert_drawn_above(self, p):
        """The line's band rows show on screen, and the bubble's inside is not xlogo's white
        or black (under a compositor the translucent bubble blends with what lies behind)."""
        self.assertTrue(eventually(p.line_shows, True), "the line shows on screen")
        self.assertNotIn(
            changed(p.bubble_centre_pixel, XLOGO_COLOURS),
            XLOGO_COLOURS,
            "the bubble shows on screen",
        )

    # ---- the table ----
    def test_starts_exactly_where_asked_and_steps_from_there(self):
        for vertical in (False, True):
            for position in STARTS:
                with self.subTest(vertical=vertical, position=position):
                    p, model = self.start(vertical, position)
                    self.assert_as_the_rules_say(p, model)
                    self.assertEqual(self.screen.title(self.managed(p)), NAME)
                    self.assert_keys_reach_the_line(p, model, forward=position < 500)
                    p.stop()

    def test_start_and_end_from_the_menu_then_one_key(self):
        for vertical in (False, True):
            with self.subTest(vertical=vertical):
                p, model = self.start(vertical, 500)
                for command, forward in (("end", False), ("start", True)):
                    p.menu_command(*MENU_PATHS[command])
                    getattr(model, f"move_to_{command}")()
                    self.assert_as_the_rules_say(p, model)
                    self.assert_keys_reach_the_line(p, model, forward)
                p.stop()

    def test_twenty_keys_towards_an_edge(self):
        for vertical, start, forward in (
            (False, 206, False),
            (False, 814, True),
            (True, 206, False),
            (True, 1070, True),
        ):
            with self.subTest(vertical=vertical, start=start):
                p, model = self.start(vertical, start)
                key = step_key(vertical, forward)
                for _ in range(20):
                    self.screen.key(key)
                    model.key(key, ())
                    time.sleep(0.03)
                self.assert_as_the_rules_say(p, model)
                p.stop()

    def test_wmctrl_cannot_reshape_or_move_the_line(self):
        for action, (do, undo) in WMCTRL_ACTIONS.items():
            with self.subTest(action=action):
                p, model = self.start(False, 1010)
                window = hex(self.managed(p).id)
                self.wmctrl("-i", "-r", window, *do)
                self.assert_as_the_rules_say(p, model)
                if undo:
                    self.wmctrl("-i", "-r", window, *undo)
                    self.assert_as_the_rules_say(p, model)
                self.assert_keys_reach_the_line(p, model, forward=False)
                p.stop()

    def test_the_managers_own_shortcuts_cannot_reshape_or_move_the_line(self):
        actions = [a for a in SHORTCUT_ACTIONS if a in self.manager.shortcuts]
        if not actions:
            self.skipTest(
                f"{self.window_manager} has no stock shortcut that reshapes or " "moves a window"
            )
        for action in actions:
            with self.subTest(action=action, keys=self.manager.shortcuts[action]):
                p, model = self.start(True, 1010)
                synced = self.press_shortcut(*self.manager.shortcuts[action])
                if action in KEYBOARD_MODES:
                    # The manager grabs the keyboard for its mode, by now; the arrows go to
                    # it then, and would go to the line if it refused the mode.
                    self.assertTrue(synced, "a barrier before probing for the mode")
                    if self.screen.keyboard_grabbed():
                        self.screen.keys("Left", "Left", "Up", "Up", "Return")
                        wait_until(
                            lambda: not self.screen.keyboard_grabbed(),
                            5,
                            f"the end of {self.window_manager}'s {action} mode",
                        )
                self.assert_as_the_rules_say(p, model)
                self.assert_keys_reach_the_line(p, model, forward=False)
                p.stop()

    def test_another_workspace_shows_the_line_and_its_bubble_in_place_with_the_keys(self):
        if hasattr(self.session, "workspace"):
            self.workspaces_of_the_compositor()
            return
        if (self.screen.cardinal(self.screen.root, "_NET_NUMBER_OF_DESKTOPS") or 1) < 2:
            self.wmctrl("-n", "2")
            wait_until(
                lambda: self.screen.cardinal(self.screen.root, "_NET_NUMBER_OF_DESKTOPS") == 2,
                5,
                "a second workspace",
            )
        p, model = self.start(False, 400)
        keys = self.manager.shortcuts.get("workspace")
        for desktop in (1, 0):
            with self.subTest(desktop=desktop, keys=keys):
                if keys and desktop == 1:
                    self.screen.key(*keys)
                else:
                    self.wmctrl("-s", str(desktop))
                self.assertEqual(
                    eventually(
                        lambda: self.screen.cardinal(self.screen.root, "_NET_CURRENT_DESKTOP"),
                        desktop,
                    ),
                    desktop,
                )
                self.assert_as_the_rules_say(p, model)
                self.assertTrue(eventually(p.line_shows, True), "the line shows")
                # A click on the line gives it the keys, wherever it rests.
                self.screen.click(WIDTH // 3, model.position + 1)
                self.assert_keys_reach_the_line(p, model)

    def workspaces_of_the_compositor(self):
        """A compositor that keeps its workspaces to itself (sway's X window manager says
        nothing of them to X clients): switched with its own shortcuts, read back from it.
        The line shows on every workspace; where the session says that the keys cannot
        reach it on another one, that part waits for the way back."""
        p, model = self.start(False, 400)
        for name, keys in (("2", "workspace"), ("1", "workspace-back")):
            with self.subTest(workspace=name, keys=self.manager.shortcuts[keys]):
                self.screen.key(*self.manager.shortcuts[keys])
                self.assertEqual(eventually(self.session.workspace, name), name)
                self.assert_as_the_rules_say(p, model)
                self.assertTrue(eventually(p.line_shows, True), "the line shows")
                if name != "1" and self.session.keys_only_on_own_workspace:
                    continue
                # A click on the line gives it the keys.
                self.screen.click(WIDTH // 3, model.position + 1)
                self.assert_keys_reach_the_line(p, model)

    def test_above_an_ordinary_window_and_alt_tab_away_and_back(self):
        p, model = self.start(False, 400)
        other = self.ordinary_window()
        self.wmctrl("-i", "-a", hex(other.id))  # raised over the line and focused
        self.wait_until_handled(lambda: getattr(self.screen.focus(), "id", None))
        wait_until(lambda: not self.focus_is_ours(p), 5, "the focus on the ordinary window")
        self.assert_drawn_above(p)
        for round_trip in range(2):
            with self.subTest(alt_tab=round_trip):
                # Alt+Tab back to the line: the keys reach it.
                self.switch_window()
                self.assertEqual(
                    eventually(lambda: self.focus_is_ours(p), True),
                    True,
                    "Alt+Tab gave the line the focus",
                )
                self.assert_keys_reach_the_line(p, model)
                # And away again: the line stays above the window that got the focus.
                self.switch_window()
                self.assertEqual(
                    eventually(lambda: self.focus_is_ours(p), False),
                    False,
                    "Alt+Tab took the focus away",
                )
                self.assert_drawn_above(p)
                self.assert_as_the_rules_say(p, model)
        lower = self.manager.shortcuts.get("lower")
        if lower:  # the manager's own "lower the focused window", on the line
            with self.subTest(lower=lower):
                self.switch_window()
                wait_until(lambda: self.focus_is_ours(p), 3, "the line's focus")
                self.assert_keys_reach_the_line(p, model)
                self.screen.key(*lower)
                self.screen.window_manager_sync()
                self.assert_drawn_above(p)
                self.assert_as_the_rules_say(p, model)

    def test_minimise_hides_the_line_and_its_bubble_and_restoring_shows_both(self):
        no_minimise = getattr(self.session, "no_minimise", None)
        if no_minimise:
            self.skipTest(no_minimise)
        ways = [("xdotool windowminimize", None)]
        if "minimise" in self.manager.shortcuts:
            ways.append(("shortcut", self.manager.shortcuts["minimise"]))
        for way, keys in ways:
            with self.subTest(way=way, keys=keys):
                p, model = self.start(False, 400)
                window = self.managed(p)
                if keys:
                    self.screen.key(*keys)
                else:
                    self.session.run(["xdotool", "windowminimize", str(window.id)])
                hidden = eventually(
                    lambda: (self.screen.viewable(p.line), self.screen.viewable(p.bubble)),
                    (False, False),
                )
                self.assertEqual(hidden, (False, False), "line and bubble hidden")
                self.wmctrl("-i", "-a", hex(window.id))
                self.assert_as_the_rules_say(p, model)
                self.assert_keys_reach_the_line(p, model)
                p.stop()


case_per_entry(globals(), WindowManagerTable, MANAGERS, "window_manager")


class UnderWestonXWayland(unittest.TestCase):
    """weston gives an X window the focus only for a click or a key that passes through
    weston itself, and its headless backend has no input device (nor a virtual one): the
    line never has the keys there, and the table's cases cannot run. What holds: the line
    and its bubble land where the rules put them, where weston's X window manager places
    the managed windows itself."""

    @classmethod
    def setUpClass(cls):
        cls.session = open_session("weston", WIDTH, HEIGHT)
        cls.addClassCleanup(cls.session.stop)
        cls.screen = Screen(cls.session)

    def test_the_line_and_its_bubble_land_where_the_rules_put_them(self):
        screen = self.screen
        size = {False: (WIDTH, LINE_THICKNESS), True: (LINE_THICKNESS, HEIGHT)}
        for vertical in (False, True):
            for position in (*STARTS, 500):
                with self.subTest(vertical=vertical, position=position):
                    model = LineModel(vertical, (WIDTH, HEIGHT), position, NAME)
                    p = Program(self.session, screen, "1" if vertical else "0", str(position), NAME)
                    self.addCleanup(p.stop)
                    p.wait_windows()
                    want = ((*model.line(), *size[vertical]), (*model.bubble, *BUBBLE_SIZE))
                    seen = eventually(lambda: (screen.rect(p.line), screen.rect(p.bubble)), want)
                    self.assertEqual(seen, want)
                    p.stop()


if __name__ == "__main__":
    unittest.main()
