"""One table of cases under each window manager people use, each on its own X server on a
1280 x 1024 screen, the stacking managers with a panel along the bottom that reserves 30 px
(tint2): the line starts at and stays in exactly the place the rules give it, whatever the
manager offers (maximise, tile, resize, move, fullscreen by wmctrl and by its own shortcuts,
workspace switches, Alt+Tab, minimise), stays above an ordinary window raised over it, keeps
one taskbar entry with its name, and keeps the keys: a run of keys after a click (also where
the focus follows the mouse), a diagonal drag that stays on the axis, the menu at the
pointer, the prompt centred, focused and above the line, no shadow or halo from a
compositor round the line and the bubble, and nothing of the invisible application window
(no frame or border that the manager draws round it).

After each step the line's window must have the rules' geometry (partly or wholly off screen
included), the bubble the rules' place beside it (the readout shows the position the program
holds, and the bubble is placed from that same position, so a bubble where the rules put it
for the line as shown says that the readout and the line agree), and the next arrow key must
step both from there.
"""

import subprocess
import time
import unittest

from Xlib import X

import child_process
from case_tables import case_per_entry
from line_model import BUBBLE_SIZE, LINE_THICKNESS, LineModel, in_field
from polling import changed, eventually, steady, wait_until
from program import Program
from screen import Screen
from user_actions import MENU_PATHS, MOVE_CAPTION, User
from wayland_sessions import open_session

WIDTH, HEIGHT = 1280, 1024
NAME = "Table"
# The rows: a key of window_managers.WINDOW_MANAGERS each, which says how the manager
# starts, its shortcuts and what shows the taskbar entry. Wayland compositors running the
# program through XWayland fit in as further entries.
MANAGERS = [
    "openbox-stock",
    "xfwm4",
    "marco",
    "metacity",
    "mutter",
    "kwin",
    "fluxbox",
    "icewm",
    "i3",
    "bspwm",
    "awesome",
    "herbstluftwm",
    "openbox-picom",
]
# Through XWayland (wayland_sessions.py); weston's row is UnderWestonXWayland below.
MANAGERS += ["sway", "mutter-wayland", "kwin-wayland"]
RAISED_UNDER_THE_FLOATING = (
    "{} tiles xlogo and stacks it under the floating application window and prompt "
    "(_NET_CLIENT_LIST_STACKING: xlogo, application window, prompt): no window comes over "
    "the line's place while the prompt is open"
)
# Cases (or parts) that a row does not pass yet, with what is missing: reported as skipped,
# never as passed.
NOT_YET = {
    "sway": {
        "window raised over the released line": "sway answers wmctrl -a by marking xlogo "
        "urgent, neither focused nor raised; a click through its seat focuses it, tiled over "
        "the workspace under the floating prompt, and 636 of the 3816 pixels along the "
        "line's rows across it were not xlogo's: 3 rows of 212 px, as wide as the prompt with "
        "sway's borders, which lies across those rows (docs/window-managers.md)",
    },
    "herbstluftwm": {
        "window raised over the released line": "herbstluftwm leaves the focus on the prompt "
        "at wmctrl -a on xlogo, which it tiles under the floating application window and "
        "prompt",
    },
    "i3": {"window raised over the released line": RAISED_UNDER_THE_FLOATING.format("i3")},
    "bspwm": {"window raised over the released line": RAISED_UNDER_THE_FLOATING.format("bspwm")},
    "marco": {
        "raised window moved": "loaded (two rows at once), marco went on showing black where "
        "the moved window had been in 7 of 12 runs, for 2 s and more, while the line's shape "
        "was whole there and its window's own pixels were its colours: its compositor had not "
        "drawn them again (docs/window-managers.md)",
    },
    "awesome": {
        "window raised over the released line": "awesome mostly leaves the focus on the "
        "prompt at wmctrl -a on xlogo (or a click on it) and keeps xlogo under the application "
        "window and the prompt; and it does not move xlogo at wmctrl -e",
    },
}
# Rows whose compositor, loaded, can leave the part of a cut given back undrawn for good
# while the X side is right (docs/window-managers.md): there a line that does not show is
# checked on the X side instead, its shape whole, its window top and its own pixels painted.
UNDRAWN_WHEN_GIVEN_BACK = {
    "mutter": "loaded, mutter showed the desktop where the prompt had been in 5 of 23 runs, "
    "30 s on, while the line's shape was whole, only its bubble lay above it and its "
    "window's own pixels were its colours",
}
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
COVER, COVER_NAME = (40, 150, 90), "#28965a"  # a flat xlogo: every pixel of it this colour
BACKDROP = (150, 170, 190)  # a flat full-screen window behind the line: a shadow shows on it
SHADOW_TOLERANCE = 6  # levels per channel that a pixel may differ by and count as unchanged
SHADOW_BAND = 8  # pixels round the bubble's box, and rows each side of the line, compared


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
        # The entry is the one of _NET_CLIENT_LIST that a panel or pager shows.
        self.assertEqual(seen, want, f"taskbar: {self.manager.taskbar}")

    def step_forward(self, model, presses):
        """`presses` presses of the key that steps the line forward, each told to `model`."""
        key = step_key(model.vertical)
        for _ in range(presses):
            self.screen.key(key)
            model.key(key, ())
            time.sleep(0.05)

    def assert_keys_reach_the_line(self, p, model, forward=True):
        key = step_key(model.vertical, forward)
        self.screen.key(key)
        model.key(key, ())
        self.assert_as_the_rules_say(p, model)

    def shown(self, p):
        return self.screen.viewable(p.line), self.screen.viewable(p.bubble)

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
            time.sleep(self.manager.shortcut_hold)
            self.screen.hold_key(key, False)
            held.remove(key)
            synced = self.screen.window_manager_sync(1.0, required=False)
        finally:
            for k in reversed(held):
                self.screen.hold_key(k, False)
        # A manager that does not answer the barrier (fluxbox) may still hold the keyboard
        # for its window cycling a moment after Alt's release.
        eventually(self.screen.keyboard_grabbed, False, 1.0)
        self.assertIsNone(
            eventually(self.session.manager_proc.poll, None, 0.2),
            f"{self.window_manager} still runs after {modifiers}+{key}",
        )
        self.screen.window_manager_sync()
        return synced

    def tap_shortcut(self, key, *modifiers):
        """A manager's shortcut pressed and let go, where the case then waits for what it
        does; its key held as long as the manager wants it held (shortcut_hold)."""
        self.screen.key(key, *modifiers, hold=self.manager.shortcut_hold)

    def switch_window(self):
        """Alt+Tab, chosen on Alt's release."""
        self.press_shortcut(*self.manager.shortcuts["switch"])

    def ordinary_window(self, geometry=f"{WIDTH}x{HEIGHT}+0+0", flat=None):
        """xlogo (over the whole screen unless `geometry` says otherwise): another client's
        ordinary window, focused; drawn all in the colour `flat` where one is given."""
        colours = ["-bg", flat, "-fg", flat] if flat else []
        proc = subprocess.Popen(
            ["xlogo", "-geometry", geometry, *colours],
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

    def not_yet(self, case):
        """Skips the rest of the case (or of its subtest) on a row that cannot pass it yet."""
        reason = NOT_YET.get(self.window_manager, {}).get(case)
        if reason:
            self.skipTest(reason)

    def drag_diagonally(self, model, distance, steps=20):
        """Takes the line in the middle of its width and drags it `distance` pixels along
        its axis while the pointer strays as far again off it."""
        along, across = model.position + 1, WIDTH // 2 if not model.vertical else HEIGHT // 2

        def point(i):
            a, b = along + distance * i // steps, across + distance * 7 // 5 * i // steps
            return (b, a) if not model.vertical else (a, b)

        self.screen.move_pointer(*point(0))
        if getattr(self.session, "seat_input", None) is not None:
            self.rest_on_the_line(model, point(0))
        self.screen.button(1, True)
        for i in range(1, steps + 1):
            time.sleep(0.01)
            self.screen.move_pointer(*point(i))
        self.screen.button(1, False)
        model.drag(distance)

    def rest_on_the_line(self, model, point):
        """Under XWayland the program holds the compositor's pointer on a window of its own
        while the pointer is on the line (platform/x11/pointer_hold.h); sway hands the
        pointer to that window at the pointer's first move after it has appeared, and a
        press before that would drag only until that move. So the pointer rests on the line
        until the hold is there, and moves on along it, as a user's does."""

        def hold_shown():
            return any(
                self.screen.rect(w) == (0, 0, WIDTH, HEIGHT) and self.screen.viewable(w)
                for w in self.screen.client_windows()
                if (self.screen.wm_class(w) or (None, None))[1] == "Guideline"
            )

        eventually(hold_shown, True)
        x, y = point
        self.screen.move_pointer(*((x, y + 1) if model.vertical else (x + 1, y)))

    def backdrop(self):
        """A flat override-redirect window behind the program, short of the screen's height:
        no manager frames, moves or focuses it (bspwm takes a full-screen window out of that
        state when another window comes), and xfwm4 draws a full-screen one uncomposited."""
        screen = self.screen.x.screen()
        pixel = screen.default_colormap.alloc_color(*(c * 257 for c in BACKDROP)).pixel
        window = self.screen.root.create_window(
            0,
            100,
            WIDTH,
            HEIGHT - 200,
            0,
            screen.root_depth,
            X.InputOutput,
            X.CopyFromParent,
            background_pixel=pixel,
            override_redirect=True,
        )
        window.map()
        self.screen.x.sync()
        self.addCleanup(lambda: (window.destroy(), self.screen.x.sync()))
        wait_until(
            lambda: self.screen.pixel(WIDTH // 2, HEIGHT // 2) == BACKDROP, 5, "the backdrop"
        )

    def assert_drawn_above(self, p):
        """The line's band rows show on screen, and the bubble's inside is not xlogo's white
        or black (under a compositor the translucent bubble blends with what lies behind)."""
        self.assertTrue(eventually(p.line_shows, True), "the line shows on screen")
        self.assertNotIn(
            changed(p.bubble_centre_pixel, XLOGO_COLOURS),
            XLOGO_COLOURS,
            "the bubble shows on screen",
        )

    def assert_drawn_above_or_right_on_the_x_side(self, p):
        """assert_drawn_above; where the row's compositor can leave the part of a cut given
        back undrawn, a line that does not show is right on the X side instead: its shape the
        whole window, nothing but its bubble above it and its own pixels painted."""
        if self.window_manager not in UNDRAWN_WHEN_GIVEN_BACK or eventually(p.line_shows, True):
            self.assert_drawn_above(p)
            return
        width, height = self.screen.rect(p.line)[2:]
        self.assertEqual(
            [(r.x, r.y, r.width, r.height) for r in self.screen.shape_rectangles(p.line)],
            [(0, 0, width, height)],
            "the line's shape is the whole window",
        )
        children = self.screen.root.query_tree().children
        at = [c.id for c in children].index(p.line.id)
        shown = {c.id for c in children[at + 1 :] if self.screen.viewable(c)}
        self.assertLessEqual(shown, {p.bubble.id}, "only the bubble shown above the line")
        image = p.line.get_image(width // 2, 0, 1, height, X.ZPixmap, 0xFFFFFFFF).data
        own = [(image[i * 4 + 2], image[i * 4 + 1], image[i * 4]) for i in range(height)]
        self.assertTrue(Program._painted(own), f"the line's own pixels {own} are painted")
        self.assertNotIn(
            changed(p.bubble_centre_pixel, XLOGO_COLOURS), XLOGO_COLOURS, "the bubble shows"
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
                f"{self.window_manager} has no stock shortcut that reshapes or moves a window"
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

    def current_desktop_name(self):
        """The current workspace's name (_NET_DESKTOP_NAMES), where the manager names them."""
        prop = self.screen.root.get_full_property(
            self.screen.atom("_NET_DESKTOP_NAMES"), self.screen.atom("UTF8_STRING")
        )
        current = self.screen.cardinal(self.screen.root, "_NET_CURRENT_DESKTOP")
        names = prop.value.decode("utf-8").split("\0") if prop else []
        return names[current] if current is not None and current < len(names) else None

    def test_another_workspace_shows_the_line_and_its_bubble_in_place_with_the_keys(self):
        """There and back: by the manager's shortcut, or wmctrl. Tiling managers make their
        workspaces (i3) or tags (awesome, herbstluftwm) as they are visited and number them
        in their own order: there the shortcuts go there and back, and the workspace's name
        shows where the manager is."""
        if hasattr(self.session, "workspace"):
            self.workspaces_of_the_compositor()
            return
        back = self.manager.shortcuts.get("workspace-back")
        if (
            not back
            and (self.screen.cardinal(self.screen.root, "_NET_NUMBER_OF_DESKTOPS") or 1) < 2
        ):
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
                if back:
                    self.tap_shortcut(*(keys if desktop == 1 else back))
                    where, want = self.current_desktop_name, str(desktop + 1)
                else:
                    if keys and desktop == 1:
                        self.tap_shortcut(*keys)
                    else:
                        self.wmctrl("-s", str(desktop))
                    where, want = (
                        lambda: self.screen.cardinal(self.screen.root, "_NET_CURRENT_DESKTOP"),
                        desktop,
                    )
                self.assertEqual(eventually(where, want), want)
                # Where the manager answers no barrier (fluxbox), its switch may still move
                # the focus a moment after the workspace shows as current.
                self.wait_until_handled(lambda: getattr(self.screen.focus(), "id", None))
                self.assert_as_the_rules_say(p, model)
                self.assertTrue(eventually(p.line_shows, True), "the line shows")
                # A click on the line gives it the keys, wherever it rests, also where the
                # manager has unmapped the application window (herbstluftwm's other tags).
                self.screen.click(WIDTH // 3, model.position + 1)
                wait_until(lambda: self.focus_is_ours(p), 3, "the line's focus after the click")
                self.assert_keys_reach_the_line(p, model)

    def workspaces_of_the_compositor(self):
        """A compositor that keeps its workspaces to itself (sway's X window manager says
        nothing of them to X clients): switched with its own shortcuts, read back from it.
        The line shows on every workspace, and a click on it gives it the keys there."""
        p, model = self.start(False, 400)
        for name, keys in (("2", "workspace"), ("1", "workspace-back")):
            with self.subTest(workspace=name, keys=self.manager.shortcuts[keys]):
                self.screen.key(*self.manager.shortcuts[keys])
                self.assertEqual(eventually(self.session.workspace, name), name)
                self.assert_as_the_rules_say(p, model)
                self.assertTrue(eventually(p.line_shows, True), "the line shows")
                # A click on the line gives it the keys, there too (sway focuses no window
                # of the program on a workspace it has not been mapped on).
                self.screen.click(WIDTH // 3, model.position + 1)
                self.assert_keys_reach_the_line(p, model)

    def test_above_an_ordinary_window_and_alt_tab_away_and_back(self):
        p, model = self.start(False, 400)
        other = self.ordinary_window()
        self.wmctrl("-i", "-a", hex(other.id))  # raised over the line and focused
        self.wait_until_handled(lambda: getattr(self.screen.focus(), "id", None))
        wait_until(lambda: not self.focus_is_ours(p), 5, "the focus on the ordinary window")
        self.assert_drawn_above(p)

        def switch():
            if "switch" in self.manager.shortcuts:
                self.switch_window()
                return
            # A compositor whose shortcuts XTest cannot reach: its activation instead.
            target = other if self.focus_is_ours(p) else self.managed(p)
            self.wmctrl("-i", "-a", hex(target.id))

        for round_trip in range(2):
            with self.subTest(alt_tab=round_trip):
                # Alt+Tab back to the line: the keys reach it.
                switch()
                self.assertEqual(
                    eventually(lambda: self.focus_is_ours(p), True),
                    True,
                    "Alt+Tab gave the line the focus",
                )
                self.assert_keys_reach_the_line(p, model)
                # And away again: the line stays above the window that got the focus.
                switch()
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

    def test_a_drag_through_the_compositors_pointer_follows_it_however_fast(self):
        """Where the row drives the compositor's own seat (sway), a drag with its pointer
        follows the pointer on the line's axis until the release, though the pointer jumps
        far off the 3-px line at once, and the line keeps the keys."""
        if getattr(self.session, "seat_input", None) is None:
            self.skipTest("XTest is this row's only input")
        for vertical in (False, True):
            with self.subTest(vertical=vertical):
                p, model = self.start(vertical, 400)
                length = (HEIGHT if vertical else WIDTH) // 2
                place = [(401, length), (700, 900), (150, 100), (611, 300)]
                points = [(a, b) if vertical else (b, a) for a, b in place]
                self.screen.move_pointer(*points[0])
                self.rest_on_the_line(model, points[0])
                self.screen.button(1, True)
                for point in points[1:]:
                    self.screen.move_pointer(*point)
                self.screen.button(1, False)
                model.drag(610 - 400)
                self.assert_as_the_rules_say(p, model)
                self.assert_keys_reach_the_line(p, model)
                p.stop()

    def test_a_press_right_after_a_jump_onto_the_line_leaves_other_windows_clickable(self):
        """Where the row drives the compositor's own seat (sway): Xwayland puts a press that
        follows a single jump of the pointer back where the pointer was before the jump. The
        window that holds the compositor's pointer while it is on the line must go then, or
        it would take every later click: a click on another window still focuses that."""
        seat = getattr(self.session, "seat_input", None)
        if seat is None:
            self.skipTest("XTest is this row's only input")
        self.ordinary_window()
        p, model = self.start(False, 400)
        seat.jump_pointer(WIDTH // 3, 401)
        self.screen.button(1, True)
        time.sleep(0.05)
        self.screen.button(1, False)
        self.screen.click(WIDTH // 3 + 60, 461)
        wait_until(lambda: not self.focus_is_ours(p), 3, "the focus on the other window")
        self.assert_as_the_rules_say(p, model)

    def test_xtest_beside_the_compositors_own_input(self):
        """Where the row drives the compositor's own seat (sway), XTest's input, which
        reaches the X clients without passing through the compositor, holds the line as
        well: three keys after one click on it, and a diagonal drag that stays on its
        axis; the click gives the line the keys also where the user had clicked another
        window through the compositor."""
        seat = getattr(self.session, "seat_input", None)
        if seat is None:
            self.skipTest("XTest is this row's only input")
        self.ordinary_window()
        self.session.seat_input = None
        self.addCleanup(setattr, self.session, "seat_input", seat)
        for vertical, elsewhere in ((False, False), (True, False), (False, True)):
            with self.subTest(vertical=vertical, another_window_clicked=elsewhere):
                p, model = self.start(vertical, 400)
                along = (WIDTH if vertical else HEIGHT) // 3
                point = (401, along) if vertical else (along, 401)
                if elsewhere:
                    seat.move_pointer(WIDTH // 2, HEIGHT - 100)
                    seat.button(1, True)
                    seat.button(1, False)
                    wait_until(lambda: not self.focus_is_ours(p), 3, "the other window's focus")
                    # sway gives Xwayland its own pointer's place again as the program's
                    # window maps anew: X's pointer goes back there (the press would drag
                    # the line to it) unless the two pointers agree, as a user's do.
                    seat.move_pointer(*point)
                self.screen.click(*point)
                self.step_forward(model, 3)
                self.assert_as_the_rules_say(p, model)
                self.drag_diagonally(model, 100)
                self.assert_as_the_rules_say(p, model)
                p.stop()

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
                    self.tap_shortcut(*keys)
                else:
                    self.session.run(["xdotool", "windowminimize", str(window.id)])
                if self.manager.no_minimise:
                    # Nothing is minimised, so the program hides nothing.
                    self.screen.window_manager_sync()
                    self.assertEqual(
                        steady(lambda: self.shown(p)), (True, True), self.manager.no_minimise
                    )
                    self.assert_keys_reach_the_line(p, model)
                    p.stop()
                    continue
                hidden = eventually(lambda: self.shown(p), (False, False))
                self.assertEqual(hidden, (False, False), "line and bubble hidden")
                self.wmctrl("-i", "-a", hex(window.id))
                self.assert_as_the_rules_say(p, model)
                if not self.manager.activation_focuses:
                    self.screen.click(WIDTH // 3, model.position + 1)  # as its user would
                self.assert_keys_reach_the_line(p, model)
                p.stop()

    def test_three_keys_after_one_click_then_a_diagonal_drag(self):
        """The first key moves the line out from under the pointer that clicked it; where the
        focus follows the mouse (i3, awesome, openbox set so), the window below must not get
        the next keys. The user's own move onto that window and a click there do take the
        keys, and the program does not take them back. A diagonal drag then moves the line
        along its axis only, and gives it the keys."""
        self.ordinary_window()
        for vertical in (False, True):
            with self.subTest(vertical=vertical):
                p, model = self.start(vertical, 400)
                x, y = (401, HEIGHT // 3) if vertical else (WIDTH // 3, 401)
                self.screen.click(x, y)
                wait_until(lambda: self.focus_is_ours(p), 3, "the line's focus after the click")
                self.step_forward(model, 3)
                self.assert_as_the_rules_say(p, model)
                key = step_key(vertical)
                # A click that the compositor sees: XTest's input passes by a Wayland
                # compositor unless the session drives its own seat.
                if getattr(self.session, "seat_input", True) is not None:
                    self.screen.click(x + 60, y + 60)  # away from the line and the bubble
                    wait_until(
                        lambda: not self.focus_is_ours(p), 3, "the focus on the other window"
                    )
                    self.screen.key(key)  # the other window's now
                    self.assertFalse(
                        eventually(lambda: self.focus_is_ours(p), True, 0.5),
                        "the line took it back",
                    )
                    self.assert_as_the_rules_say(p, model, quiet=0)
                self.not_yet("drag")
                self.drag_diagonally(model, 100)
                self.assert_as_the_rules_say(p, model)
                self.assert_keys_reach_the_line(p, model)
                p.stop()

    def test_the_menu_at_the_pointer_the_prompt_centred_focused_above_then_keys_and_rename(self):
        """The menu opens at the pointer; the prompt opens centred, focused and above the
        centred line (its pixels along the line's rows are its own); once it is cancelled the
        line is whole there again, and the next prompt's answer moves the line. Then Shift,
        Ctrl and Alt steps (an Alt+arrow that the manager binds is the manager's: the line
        stays), the rename prompt names the line and its taskbar entry, and closing from the
        menu ends the program with status 0."""
        self.not_yet("prompt")
        p, model = self.start(False, 500)
        p.menu_command(*MENU_PATHS["centre"])
        model.move_to_centre()
        self.assert_as_the_rules_say(p, model, quiet=0)
        with self.subTest("the menu opens at the pointer"):
            x, y, w, h = p.bubble_rect()
            p.open_menu()  # a right click on the bubble's middle
            menu = p.others()[0]
            self.assertEqual(self.screen.rect(menu)[:2], (x + w // 2, y + h // 2))
            self.screen.key("Escape")
            wait_until(lambda: not self.screen.keyboard_grabbed(), 5, "the menu to close")
        p.menu_command(*MENU_PATHS["typed"])
        prompt = p.prompt(MOVE_CAPTION)  # open, and holding the focus
        # Once the manager has settled it: a frame read while the manager adds its title
        # (awesome, fluxbox) was off centre by half the title's height.
        fx, fy, fw, fh = steady(lambda: self.screen.frame_rect(prompt))
        # Centred on the screen, or where a manager that overrides every hint (sway)
        # centres a dialog itself.
        ax, ay, aw, ah = self.session.dialog_area()
        with self.subTest(
            "the prompt's frame centred", frame=(fx, fy, fw, fh), on=(ax, ay, aw, ah)
        ):
            self.assertLessEqual(abs(fx + fw / 2 - (ax + aw / 2)), 2)
            self.assertLessEqual(abs(fy + fh / 2 - (ay + ah / 2)), 2)
        # The line's own colours are read halfway between the prompt and the screen's edge:
        # a compositor's shadow round the prompt (marco's dims the line up to 10 px beside
        # its frame) stays on the line until it has drawn the prompt's close.
        apart = (fx + fw + WIDTH) // 2
        with self.subTest("the prompt above the line"):
            self.not_yet("prompt above")
            row = model.position
            self.assertTrue(fy < row and row + LINE_THICKNESS < fy + fh, "the line crosses it")
            line = {rgb for r in self.screen.pixels(apart, row, 1, LINE_THICKNESS) for rgb in r}

            def shown():
                across = self.screen.pixels(fx + 2, row, fw - 4, LINE_THICKNESS)
                return sum(1 for r in across for rgb in r if rgb in line)

            # Once the prompt has painted: until then X leaves the pixels below it.
            self.assertEqual(
                steady(shown, 0.3), 0, f"the line's colours {line} show across the prompt"
            )
        self.screen.key("Escape")  # cancelled: the line is whole and on top again
        p.prompt_closed()
        with self.subTest("the line whole where the cancelled prompt was"):
            row = model.position

            def gaps():
                """The line's rows apart from the prompt, and how many pixels across where
                it was differ from them: both read together, as the screen is settling."""
                beside = [r[0] for r in self.screen.pixels(apart, row, 1, LINE_THICKNESS)]
                across = self.screen.pixels(fx + 2, row, fw - 4, LINE_THICKNESS)
                return beside, sum(
                    1 for r, rgb in zip(across, beside) for pixel in r if pixel != rgb
                )

            beside, broken = steady(gaps, 0.3)
            self.assertEqual(broken, 0, f"the line's rows {beside} are broken")
        p.menu_command(*MENU_PATHS["typed"])
        p.prompt(MOVE_CAPTION)
        self.screen.key("BackSpace")
        self.screen.type_text("200")
        self.screen.key("Return")
        model.move_to_typed(in_field("200"))
        p.prompt_closed()  # gone, and the line holds the focus again
        self.assert_as_the_rules_say(p, model)
        steps = [("Down", ()), ("Down", ("Shift_L",)), ("Up", ("Control_L",)), ("Left", ())]
        steps.append(("Up", ("Alt_L",)))
        for key, modifiers in steps:
            with self.subTest(key=key, modifiers=modifiers):
                managers = bool(modifiers) and self.screen.key_grabbed(key, *modifiers)
                self.screen.key(key, *modifiers)
                if not managers:
                    model.key(key, modifiers)
                self.assert_as_the_rules_say(p, model, quiet=0)
        User(p, model).menu("rename", answer="Top", typed=True)
        self.assert_as_the_rules_say(p, model)  # the taskbar entry is "[Top]"
        self.assertEqual(self.screen.title(p.line), "[Top]")
        p.menu_command(*MENU_PATHS["close"])
        self.assertEqual(p.wait_exit(), 0)

    def test_a_window_raised_while_a_prompt_is_open_covers_the_line_until_it_closes(self):
        """While a prompt is open the line is not kept above: an ordinary window that the
        manager raises then (activated through it, away from the prompt) covers the line
        where it lies, its pixels along the line's rows its own, also once it is moved
        along the line (the line whole again where it was); once the prompt is cancelled
        the line is on top of that window again."""
        self.not_yet("prompt")
        self.not_yet("window raised over the released line")
        p, model = self.start(False, 500)
        other = self.ordinary_window("300x200+40+400", COVER_NAME)
        p.menu_command(*MENU_PATHS["typed"])
        prompt = p.prompt(MOVE_CAPTION)
        # Once the prompt has painted over the line: Qt asks the manager to activate it as
        # it hears of its map, before it paints, and a request still on its way when the
        # other window was activated took the focus back to the prompt (fluxbox, loaded).
        fx, fy, fw, fh = steady(lambda: self.screen.frame_rect(prompt))
        row = model.position
        line = {
            rgb
            for r in self.screen.pixels((fx + fw + WIDTH) // 2, row, 1, LINE_THICKNESS)
            for rgb in r
        }
        wait_until(
            lambda: not any(
                rgb in line
                for r in self.screen.pixels(fx + 2, row, fw - 4, LINE_THICKNESS)
                for rgb in r
            ),
            5,
            "the prompt to paint over the line",
        )
        self.wmctrl("-i", "-a", hex(other.id))  # raised over the line and focused
        self.wait_until_handled(lambda: getattr(self.screen.focus(), "id", None))
        wait_until(
            lambda: self.screen.focus() == other,
            5,
            lambda: f"the focus on the ordinary window; it is on {self.screen.describe_focus()}",
        )
        first = self.screen.rect(other)
        # The line's own colours, read between the window and the prompt.
        apart = (first[0] + first[2] + self.screen.frame_rect(prompt)[0]) // 2

        def across(rect):
            x, y, w, h = rect
            self.assertTrue(y < row and row + LINE_THICKNESS < y + h, "the line crosses it")
            return self.screen.pixels(x + 2, row, w - 4, LINE_THICKNESS)

        def foreign(rect):
            """The pixels along the line's rows inside the window that are not its own."""
            return sum(1 for r in across(rect) for rgb in r if rgb != COVER)

        def broken(rect):
            """The line's rows apart, and how many pixels across `rect` differ from them:
            both read together, as the screen is settling."""
            beside = [r[0] for r in self.screen.pixels(apart, row, 1, LINE_THICKNESS)]
            return beside, sum(
                1 for r, rgb in zip(across(rect), beside) for pixel in r if pixel != rgb
            )

        with self.subTest("the raised window covers the line"):
            self.assertEqual(steady(lambda: foreign(first), 0.3), 0, "the line shows across it")
        with self.subTest("and once it is moved along the line"):
            self.not_yet("raised window moved")
            self.wmctrl("-i", "-r", hex(other.id), "-e", "0,900,-1,-1,-1")
            wait_until(lambda: self.screen.rect(other) != first, 5, "the window's move")
            moved = steady(lambda: self.screen.rect(other), 0.3)
            self.assertEqual(steady(lambda: foreign(moved), 0.3), 0, "the line shows across it")
            beside, count = steady(lambda: broken(first), 0.3)
            self.assertEqual(count, 0, f"the line's rows {beside} are broken where it was")
        self.wmctrl("-i", "-a", hex(prompt.id))
        wait_until(lambda: self.screen.focus() == prompt, 5, "the prompt's focus again")
        self.screen.key("Escape")
        p.prompt_closed()
        with self.subTest("the line above the window again once the prompt is cancelled"):
            self.assert_drawn_above_or_right_on_the_x_side(p)
            last = self.screen.rect(other)
            beside, count = steady(lambda: broken(last), 0.3)
            self.assertEqual(count, 0, f"the line's rows {beside} are broken over the window")
        self.assert_keys_reach_the_line(p, model)

    def test_no_shadow_or_halo_round_the_line_and_the_bubble(self):
        """Over a flat window, the pixels just outside the bubble's oval inside its box, a
        band round the box and the rows beside the line are what they were before the
        program started: no compositor drew a shadow, halo or frame there. The bubble is
        still translucent where a compositor blends it."""
        self.backdrop()
        position = 500
        top = position - SHADOW_BAND
        box_w, box_h = BUBBLE_SIZE
        height = LINE_THICKNESS + box_h + 2 * SHADOW_BAND
        before = self.screen.pixels(0, top, WIDTH, height)
        p, model = self.start(False, position)
        self.assert_as_the_rules_say(p, model)
        after = self.screen.pixels(0, top, WIDTH, height)
        bubble_top = position + LINE_THICKNESS
        cx, cy = (box_w - 1) / 2, bubble_top + (box_h - 1) / 2

        def compared(x, y):
            if position <= y < bubble_top:
                return False  # the line itself
            in_box = x < box_w and bubble_top <= y < bubble_top + box_h
            if in_box:  # outside the oval, clear of its smoothed edge
                return ((x - cx) / (box_w / 2)) ** 2 + ((y - cy) / (box_h / 2)) ** 2 > 1.3
            beside_box = x < box_w + SHADOW_BAND and y < bubble_top + box_h + SHADOW_BAND
            return beside_box or y < position + LINE_THICKNESS + SHADOW_BAND

        points = [(x, y) for y in range(top, top + height) for x in range(WIDTH) if compared(x, y)]
        self.assertGreater(len(points), 10000)
        changed_ = [
            (x, y, before[y - top][x], after[y - top][x])
            for x, y in points
            if max(abs(a - b) for a, b in zip(before[y - top][x], after[y - top][x]))
            > SHADOW_TOLERANCE
        ]
        self.assertEqual(changed_[:8], [], f"{len(changed_)} pixels changed")
        if self.session._compositing():
            centre = after[bubble_top + box_h // 2 - top][box_w // 2]
            self.assertNotIn(centre, (BACKDROP, (255, 255, 225)), "the bubble is translucent")

    def test_nothing_of_the_application_window_shows(self):
        """The application window carries the taskbar entry and the focus, and nothing of it
        may show: where the manager put its frame (the frame's own border included) and in
        a band round it, where a shadow would fall, the screen is what it was before the
        program started (the line and the bubble, and the bands round them, left out)."""
        self.not_yet("application window")
        # Once a compositor has painted the screen.
        before = steady(lambda: self.screen.pixels(0, 0, WIDTH, HEIGHT), 0.3, 10)
        p, model = self.start(True, 1200)
        self.assert_as_the_rules_say(p, model)
        window = self.managed(p)
        # Once the manager has settled it, and the program has had its answer.
        fx, fy, fw, fh = steady(lambda: self.screen.frame_outline(window))
        band = SHADOW_BAND
        left, top = max(0, fx - band), max(0, fy - band)
        right, bottom = min(WIDTH, fx + fw + band), min(HEIGHT, fy + fh + band)
        self.assertTrue(left < right and top < bottom, f"the frame {fx, fy, fw, fh} is far off")
        ours = [
            (x - band, y - band, x + w + band, y + h + band)
            for x, y, w, h in (self.screen.rect(p.line), self.screen.rect(p.bubble))
        ]
        points = [
            (x, y)
            for y in range(top, bottom)
            for x in range(left, right)
            if not any(a <= x < c and b <= y < d for a, b, c, d in ours)
        ]
        self.assertTrue(points, "the frame lies clear of the line and the bubble")

        def differing():
            after = self.screen.pixels(left, top, right - left, bottom - top)
            return [
                (x, y, before[y][x], after[y - top][x - left])
                for x, y in points
                if max(abs(a - b) for a, b in zip(before[y][x], after[y - top][x - left]))
                > SHADOW_TOLERANCE
            ]

        seen = steady(differing)
        self.assertEqual(
            seen[:8], [], f"{len(seen)} of {len(points)} pixels round the frame {fx, fy, fw, fh}"
        )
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
