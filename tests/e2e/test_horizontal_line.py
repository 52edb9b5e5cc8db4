"""A horizontal line on a 1024 x 768 screen with openbox: start-up, keys, dragging, the
bubble's menu and prompts, window-manager hints and stacking."""

import math
import time
import unittest

from Xlib import X, Xatom

from backends import BACKEND, LINE_SLIVER
from line_model import bubble_beside, wholly_on_screen
from polling import eventually, steady, wait_until
from program import Program
from screen import Screen
from user_actions import MENU_PATHS, MOVE_CAPTION, RENAME_CAPTION
from x_session import Session

SESSION = Session(1024, 768)
WIDTH, HEIGHT = SESSION.width, SESSION.height
RED, YELLOW = (255, 0, 0), (255, 255, 0)
BACKGROUND = (0, 0, 0)  # Xvfb's root, nothing else on it
SCREEN = None


def setUpModule():
    global SCREEN
    SCREEN = SESSION.start_for_module()


def beside(top):
    """Where the bubble goes after a move: below the line, or above it near the bottom."""
    return bubble_beside(False, (WIDTH, HEIGHT), top)


def on_screen(top):
    """A window manager leaves a line alone that lies wholly on screen; one off screen it
    may pull back (openbox does), so there the bubble, placed from the line's own
    position, tells where the line is."""
    return wholly_on_screen(False, (WIDTH, HEIGHT), top)


# Menu paths, by keyboard: the submenu opens with Right on its entry.


class StartUp(unittest.TestCase):
    def test_arguments_give_position_size_bubble_and_title(self):
        middle = (HEIGHT - 3) // 2
        cases = [
            # args, line rect, bubble position at the first tick, title
            ((), (0, middle, WIDTH, 3), (0, middle + 3), ""),
            (("0", "50", "Top"), (0, 50, WIDTH, 3), (0, 53), "Top"),
            (("0", "abc", "[[a b]]"), (0, 0, WIDTH, 3), (0, 3), "a b"),
            (("-5", "120"), (0, 120, WIDTH, 3), (0, 123), ""),
        ]
        for args, line, bubble, title in cases:
            with self.subTest(args=args), Program(SESSION, SCREEN, *args) as p:
                self.assertEqual(p.line_rect(), line)
                self.assertEqual(p.bubble_at(bubble), bubble)
                # An empty name gives an empty taskbar text, not the program's name.
                self.assertEqual(SCREEN.title(p.line), title)

    def test_line_shows_two_red_rows_over_one_yellow_row_across_the_screen(self):
        with Program(SESSION, SCREEN, "0", "300") as p:
            for x in (0, 1, WIDTH // 2, WIDTH - 1):
                with self.subTest(column=x):
                    column = [row[0] for row in SCREEN.pixels(x, 299, 1, 5)]
                    self.assertEqual(column, [BACKGROUND, RED, RED, YELLOW, BACKGROUND])
            self.assertEqual(p.line_rect(), (0, 300, WIDTH, 3))

    def test_bubble_is_a_70_by_60_ellipse_with_its_text_centred(self):
        with Program(SESSION, SCREEN, "0", "300", "Top") as p:
            x, y, w, h = p.bubble_rect()
            self.assertEqual((x, y, w, h), (0, 303, 70, 60))
            self.assertGreater(len(SCREEN.shape_rectangles(p.bubble)), 1, "not shaped")
            box = SCREEN.pixels(x, y, w, h)
            for cx, cy in ((0, 0), (w - 1, 0), (0, h - 1), (w - 1, h - 1)):
                self.assertEqual(box[cy][cx], BACKGROUND, f"corner {cx},{cy} covered")
            fill = box[h // 2][2]  # just inside the left end of the ellipse
            self.assertNotEqual(fill, BACKGROUND)
            inside = sum(px != BACKGROUND for row in box for px in row)
            # GDI's elliptic region is a pixel narrower than its rectangle, hence 0.06.
            self.assertAlmostEqual(inside / (math.pi * 35 * 30), 1.0, delta=0.06)
            # The text (every pixel darker than the fill) is centred both ways.
            dark = [
                (cx, cy)
                for cy, row in enumerate(box)
                for cx, px in enumerate(row)
                if px != BACKGROUND and sum(px) < sum(fill) - 150
            ]
            self.assertGreater(len(dark), 20, "no text")
            left, right = min(c for c, _ in dark), max(c for c, _ in dark)
            top, bottom = min(r for _, r in dark), max(r for _, r in dark)
            self.assertLessEqual(abs((left + right) / 2 - (w - 1) / 2), 2.5)
            self.assertLessEqual(abs((top + bottom) / 2 - (h - 1) / 2), 2.5)
            self.assertGreater(bottom - top, 15, "name and coordinate on two lines")

    def test_text_taller_than_the_bubble_is_centred_and_cut_equally_above_and_below(self):
        # Words too wide to share a line give a name of as many lines as words, in any
        # font of the bubble's size; the coordinate is one more line.
        for lines in (1, 3, 6, 12):
            name = " ".join(["WWWWW"] * lines)
            with self.subTest(lines=lines), Program(SESSION, SCREEN, "0", "300", name) as p:
                x, y, w, h = p.bubble_rect()
                box = SCREEN.pixels(x, y, w, h)
                fill = box[h // 2][2]
                rows = [
                    r
                    for r, row in enumerate(box)
                    if any(px != BACKGROUND and sum(px) < sum(fill) - 150 for px in row)
                ]
                self.assertTrue(rows, "no text")
                top, bottom = rows[0], rows[-1]
                # The middle of what shows is the bubble's middle, so the text's middle
                # is; what does not fit is cut off above and below alike.
                self.assertLessEqual(abs((top + bottom) / 2 - (h - 1) / 2), 2.5, (top, bottom))
                if lines >= 6:  # taller than the bubble: the text reaches both ends
                    self.assertLessEqual(top, 6)
                    self.assertGreaterEqual(bottom, h - 7)

    def test_bubble_starts_below_a_line_at_the_bottom_edge_and_comes_back_at_the_first_move(self):
        with Program(SESSION, SCREEN, "0", str(HEIGHT - 3)) as p:
            # Wholly off screen, and no window manager pulls it back.
            self.assertEqual(p.bubble_at((0, HEIGHT)), (0, HEIGHT))
            SCREEN.key("Up")
            self.assertEqual(p.line_at((0, HEIGHT - 13)), (0, HEIGHT - 13))
            self.assertEqual(p.bubble_at(beside(HEIGHT - 13)), beside(HEIGHT - 13))

    def test_positions_beyond_the_x_range_stay_off_screen_and_keep_their_value(self):
        cases = [
            # argument, where X may hold the line, key, line after the key
            ("40000", lambda y: y >= HEIGHT, "Up", 0),  # 39990 > height: wraps to the top
            ("-40000", lambda y: y < 0, "Down", HEIGHT),  # -39990 + 3 < 0: to the bottom
        ]
        for argument, off_screen, key, after in cases:
            # Program waits until both windows have kept their place for a while: a window
            # manager that pulled the line back on screen would have done so by then.
            with self.subTest(argument=argument), Program(SESSION, SCREEN, "0", argument) as p:
                y = p.line_rect()[1]
                if BACKEND.unmaps_off_screen:
                    # Under Wine the line keeps a sliver on screen, at the edge it lies beyond.
                    sliver = HEIGHT - LINE_SLIVER if argument[0] != "-" else -2
                    self.assertEqual(y, sliver, f"line wrapped round to {y}")
                else:
                    self.assertTrue(off_screen(y), f"line wrapped round to {y}")
                self.assertTrue(off_screen(p.bubble_rect()[1]), "bubble wrapped round")
                SCREEN.key(key)
                self.assertEqual(p.bubble_at(beside(after)), beside(after))
                if on_screen(after):
                    self.assertEqual(p.line_at((0, after)), (0, after))

    def test_a_line_at_the_edges_stands_where_it_is_put_or_keeps_a_sliver(self):
        cases = [
            # top, where the line stands on X (the Linux program, the Windows program
            # under Wine; None: not checked), key, top after it
            (HEIGHT - 2, HEIGHT - 2, HEIGHT - 2, "Up", HEIGHT - 12),  # two rows on screen
            (-2, -2, -2, "Down", 8),  # one row on screen
            # openbox moves a window that shows only its top row at the bottom edge
            # wholly off the screen. Under Wine a line wholly off screen would be
            # unmapped and lose the keys, and there it keeps a sliver of one row above
            # the screen and of two below it.
            (HEIGHT - 1, None, HEIGHT - LINE_SLIVER, "Up", HEIGHT - 11),
            (HEIGHT, None, HEIGHT - LINE_SLIVER, "Up", HEIGHT - 10),
            (-3, None, -2, "Down", 7),
        ]
        for top, linux, wine, key, after in cases:
            with self.subTest(top=top), Program(SESSION, SCREEN, "0", str(top)) as p:
                shown = wine if BACKEND.unmaps_off_screen else linux
                if shown is not None:
                    self.assertEqual(p.line_rect(), (0, shown, WIDTH, 3))
                # The bubble and the next key tell where the program has the line.
                self.assertEqual(p.bubble_at((0, top + 3)), (0, top + 3))
                SCREEN.key(key)
                self.assertEqual(p.line_at((0, after)), (0, after))
                self.assertEqual(p.bubble_at(beside(after)), beside(after))


class Keys(unittest.TestCase):
    def test_arrows_with_modifiers_step_the_line_and_the_bubble_follows(self):
        steps = [
            # key, modifiers, new top
            ("Down", (), 210),
            ("Down", ("Shift_L",), 215),
            ("Down", ("Control_L",), 216),
            ("Down", ("Control_L", "Shift_L"), 217),
            ("Down", ("Alt_L",), 227),  # Alt changes nothing
            ("Up", ("Control_L", "Alt_L"), 226),  # stock openbox would switch desktops
            ("Up", ("Shift_L", "Alt_L"), 221),
            ("Left", (), 221),  # pinned to its axis
            ("Right", ("Shift_L",), 221),
            ("Up", (), 211),
        ]
        with Program(SESSION, SCREEN, "0", "200") as p:
            for key, modifiers, top in steps:
                with self.subTest(key=key, modifiers=modifiers):
                    SCREEN.key(key, *modifiers)
                    self.assertEqual(p.line_at((0, top)), (0, top))
                    self.assertEqual(p.bubble_at(beside(top)), beside(top))
            self.assertTrue(p.focused())

    def test_line_rests_just_off_screen_and_wraps_beyond(self):
        # Top -3 is wholly off screen: openbox shows a row of it, but the line stays at -3.
        steps = [("Up", -3), ("Down", 7), ("Up", -3), ("Up", HEIGHT), ("Down", 0)]
        with Program(SESSION, SCREEN, "0", "7") as p:
            for key, top in steps:
                with self.subTest(key=key, top=top):
                    SCREEN.key(key)
                    self.assertEqual(p.bubble_at(beside(top)), beside(top))
                    if on_screen(top):
                        self.assertEqual(p.line_at((0, top)), (0, top))

    def test_held_arrow_repeats(self):
        with Program(SESSION, SCREEN, "0", "100") as p:
            SCREEN.key("Down", hold=1.2)
            top = steady(lambda: p.line_rect()[1])  # the repeats end with the release
            self.assertGreater(top, 120, "no repeat")
            self.assertEqual((top - 100) % 10, 0)


class Dragging(unittest.TestCase):
    def test_diagonal_drag_moves_the_line_along_its_axis_only(self):
        with Program(SESSION, SCREEN, "0", "200") as p:
            watcher = Screen(SESSION, own_connection=True)
            line = watcher.x.create_resource_object("window", p.line.id)
            line.change_attributes(event_mask=X.StructureNotifyMask)
            watcher.root.change_attributes(event_mask=X.SubstructureNotifyMask)
            watcher.x.sync()

            SCREEN.move_pointer(500, 201)
            SCREEN.button(1, True)
            for i in range(1, 21):
                SCREEN.move_pointer(500 + 7 * i, 201 + 5 * i)
                time.sleep(0.02)
            SCREEN.button(1, False)
            self.assertEqual(p.line_at((0, 300)), (0, 300))
            self.assertEqual(p.bubble_at((0, 303)), (0, 303))

            lefts = []
            while watcher.x.pending_events():
                event = watcher.x.next_event()
                if event.type == X.ConfigureNotify and event.height == 3:
                    lefts.append(event.x)
            self.assertGreater(len(lefts), 5, "the drag moved the line in no steps")
            if BACKEND.window_manager_drags:
                # Wine drags in openbox's move loop: its frames leave the axis, and each
                # is pinned back; the last one is on the axis.
                self.assertEqual(lefts[-1], 0, "the drag ended off the axis")
            else:
                self.assertEqual(set(lefts), {0}, "a frame showed the line off its axis")
            watcher.x.close()

    def test_moves_made_through_the_window_manager_are_followed(self):
        with Program(SESSION, SCREEN, "0", "0") as p:
            # Another client (a pager, say) moves the line; off its axis it is pinned back.
            for x, y in ((0, 300), (40, 350)):
                p.line.configure(x=x, y=y)
                SCREEN.x.sync()
                self.assertEqual(p.line_at((0, y)), (0, y))
                self.assertEqual(p.bubble_at((0, y + 3)), (0, y + 3))
                p.menu_command(*MENU_PATHS["start"])  # back to where the program itself put it
                self.assertEqual(p.line_at((0, 0)), (0, 0))
            # openbox's own move loop: Alt and a diagonal drag.
            SCREEN.keys(*["Down"] * 31)
            self.assertEqual(p.line_at((0, 310)), (0, 310))
            SCREEN.move_pointer(600, 311)
            SCREEN.hold_key("Alt_L", True)
            SCREEN.button(1, True)
            for i in range(1, 11):
                SCREEN.move_pointer(600 + 5 * i, 311 + 10 * i)
                time.sleep(0.03)
            SCREEN.button(1, False)
            SCREEN.hold_key("Alt_L", False)
            self.assertEqual(p.line_at((0, 410)), (0, 410))
            self.assertEqual(p.bubble_at((0, 413)), (0, 413))
            SCREEN.key("Down")
            self.assertEqual(p.line_at((0, 420)), (0, 420))


class Menu(unittest.TestCase):
    def test_menu_opens_when_the_right_button_is_released_over_the_bubble(self):
        with Program(SESSION, SCREEN, "0", "200") as p:
            x, y, w, h = p.bubble_rect()
            SCREEN.move_pointer(x + w // 2, y + h // 2)
            SCREEN.button(3, True)
            time.sleep(0.4)
            self.assertEqual(p.others(), [], "the menu opened on the press")
            SCREEN.button(3, False)
            wait_until(lambda: len(p.others()) == 1, 3, "the menu after the release")
            SCREEN.key("Escape")
            wait_until(lambda: not p.others(), 3, "the menu to close")
            self.assertTrue(p.focused())

    def test_move_commands_place_the_line_and_leave_the_arrows_working(self):
        cases = [
            ("end", HEIGHT - 3),
            ("centre", HEIGHT // 2),
            ("start", 0),
        ]
        with Program(SESSION, SCREEN, "0", "200") as p:
            for command, top in cases:
                with self.subTest(command=command):
                    p.menu_command(*MENU_PATHS[command])
                    self.assertEqual(p.line_at((0, top)), (0, top))
                    self.assertEqual(p.bubble_at(beside(top)), beside(top))
                    self.assertTrue(eventually(p.focused, True))
                    SCREEN.key("Up", "Control_L")  # no click on the line first
                    self.assertEqual(p.bubble_at(beside(top - 1)), beside(top - 1))

    def test_typed_coordinate_moves_the_line_and_the_prompt_lifts_topmost_while_open(self):
        cases = [
            # typed into the prompt, whose initial value (the top, 38) is all selected; new top
            (("End", "0", "Return"), 380),
            (("2", "0", "0", "0", "Return"), HEIGHT),  # just below the screen
            (("minus", "7", "Return"), 0),
            (("a", "b", "c", "Return"), 0),
            (("space", "space", "Return"), 38),  # blanks only: nothing changes
            (("5", "Escape"), 38),
        ]
        with Program(SESSION, SCREEN, "0", "200") as p:
            for keys, top in cases:
                with self.subTest(keys=keys):
                    p.menu_command(*MENU_PATHS["typed"])
                    p.prompt(MOVE_CAPTION)
                    SCREEN.keys("3", "8", "Return")
                    p.prompt_closed()
                    self.assertEqual(p.line_at((0, 38)), (0, 38))

                    p.menu_command(*MENU_PATHS["typed"])
                    prompt = p.prompt(MOVE_CAPTION)
                    px, py, pw, ph = SCREEN.frame_rect(prompt)  # its frame's centre
                    self.assertLessEqual(abs(px + pw / 2 - WIDTH / 2), 2, "prompt not centred")
                    self.assertLessEqual(abs(py + ph / 2 - HEIGHT / 2), 2, "prompt not centred")
                    self.assertNotIn("_NET_WM_STATE_ABOVE", SCREEN.states(p.line))
                    SCREEN.keys(*keys)
                    p.prompt_closed()
                    self.assertEqual(p.bubble_at(beside(top)), beside(top))
                    if on_screen(top):
                        self.assertEqual(p.line_at((0, top)), (0, top))
                    self.assertEqual(p.bubble_at(beside(top)), beside(top))
                    above = eventually(lambda: "_NET_WM_STATE_ABOVE" in SCREEN.states(p.line), True)
                    self.assertTrue(above, "the line is not topmost again")
                    SCREEN.key("Up", "Control_L")  # the line has the keys again
                    self.assertEqual(p.bubble_at(beside(top - 1)), beside(top - 1))
                    if on_screen(top - 1):
                        self.assertEqual(p.line_at((0, top - 1)), (0, top - 1))

    def test_rename_sets_the_bracketed_name_as_title_and_an_empty_answer_clears_it(self):
        cases = [
            # typed, the key that ends the prompt, the title afterwards
            ("Top", "Return", "[Top]"),
            ("x", "Escape", "[Top]"),  # cancelled
            ("", "Return", ""),  # the prompt opens empty
        ]
        with Program(SESSION, SCREEN, "0", "200", "Start") as p:
            self.assertEqual(SCREEN.title(p.line), "Start")
            for text, last, title in cases:
                with self.subTest(text=text, last=last):
                    p.menu_command(*MENU_PATHS["rename"])
                    p.prompt(RENAME_CAPTION)
                    SCREEN.type_text(text)
                    SCREEN.key(last)
                    p.prompt_closed()
                    self.assertEqual(eventually(lambda: SCREEN.title(p.line), title), title)
                    self.assertEqual(p.bubble_rect()[:2], (0, 203))  # the bubble stays
                    SCREEN.key("Down")
                    self.assertEqual(p.line_at((0, 210)), (0, 210))
                    SCREEN.key("Up")
                    self.assertEqual(p.line_at((0, 200)), (0, 200))

    def test_closing_ends_the_program_with_status_0(self):
        def by_menu(p):
            p.menu_command(*MENU_PATHS["close"])

        def by_window_manager(p):
            SCREEN.client_message_to_root(p.application(), "_NET_CLOSE_WINDOW", [0, 2])

        for close in (by_menu, by_window_manager):
            with self.subTest(way=close.__name__), Program(SESSION, SCREEN, "0", "200") as p:
                close(p)
                self.assertEqual(p.wait_exit(), 0)


class Hint(unittest.TestCase):
    def test_hint_shows_after_the_pointer_rests_on_the_bubble_and_goes_after_a_while(self):
        with Program(SESSION, SCREEN, "0", "200") as p:
            x, y, w, h = p.bubble_rect()
            SCREEN.move_pointer(x + 20, y + 20)
            SCREEN.move_pointer(x + w // 2, y + h // 2)  # rests here
            rested = time.monotonic()
            time.sleep(0.25)
            self.assertEqual(p.others(), [], "the hint came before the pointer rested")
            wait_until(lambda: len(p.others()) == 1, 2, "the hint")
            shown = time.monotonic()
            self.assertLess(shown - rested, 1.5)
            hint = p.others()[0]
            _, hy, _, _ = SCREEN.rect(hint)
            self.assertGreater(hy, y + h // 2, "the hint is not below the pointer")
            self.assertTrue(p.focused(), "the bubble took the focus")
            time.sleep(1.0)
            self.assertEqual(len(p.others()), 1, "the hint went too soon")
            wait_until(lambda: not p.others(), 4, "the hint to go")
            self.assertGreater(time.monotonic() - shown, 1.5)


@unittest.skipUnless(
    BACKEND.xresource_colours,
    "this program takes its system colours from its toolkit's palette, not from X resources",
)
class SystemColours(unittest.TestCase):
    def test_the_bubble_takes_its_background_from_the_x_resources_else_the_classic_one(self):
        resources = SCREEN.atom("RESOURCE_MANAGER")
        cases = [
            # the resource string on the root, the bubble's fill
            (None, (255, 255, 225)),
            (b"Guideline.infoBackground:\t#203040\n", (0x20, 0x30, 0x40)),
            (b"*infoBackground: #102030\n", (0x10, 0x20, 0x30)),
            (b"Guideline.infoBackground: green\n", (255, 255, 225)),  # not #rrggbb
        ]
        try:
            for text, fill in cases:
                with self.subTest(resources=text):
                    if text is None:
                        SCREEN.root.delete_property(resources)
                    else:
                        SCREEN.root.change_property(resources, Xatom.STRING, 8, text)
                    SCREEN.x.sync()
                    with Program(SESSION, SCREEN, "0", "300") as p:
                        x, y, w, h = p.bubble_rect()
                        self.assertEqual(SCREEN.pixel(x + 4, y + h // 2), fill)
        finally:
            SCREEN.root.delete_property(resources)
            SCREEN.x.sync()


class WindowManagerHints(unittest.TestCase):
    def test_line_is_the_only_taskbar_entry_above_others_and_the_bubble_is_translucent(self):
        with Program(SESSION, SCREEN, "0", "200", "Top") as p:
            self.assertIn("_NET_WM_STATE_ABOVE", SCREEN.states(p.line))
            self.assertEqual(SCREEN.taskbar_entries(p.proc.pid), [p.application().id])
            unmanaged = p.bubble.get_attributes().override_redirect
            skips = {"_NET_WM_STATE_SKIP_TASKBAR", "_NET_WM_STATE_SKIP_PAGER"}
            self.assertTrue(unmanaged or skips <= SCREEN.states(p.bubble))
            if BACKEND.bubble_alpha:
                # The alpha is in the bubble's ARGB pixels (blended in the translucency
                # suite); the property as well would make it translucent twice.
                self.assertEqual(p.bubble.get_geometry().depth, 32)
                self.assertIsNone(SCREEN.cardinal(p.bubble, "_NET_WM_WINDOW_OPACITY"))
            else:
                self.assertEqual(
                    SCREEN.cardinal(p.bubble, "_NET_WM_WINDOW_OPACITY"),
                    round(127 / 255 * 0xFFFFFFFF),
                )
            self.assertIsNone(SCREEN.cardinal(p.line, "_NET_WM_WINDOW_OPACITY"))

    def test_the_prompt_lies_above_the_line_and_the_line_above_an_ordinary_window_after_it(self):
        magenta = (255, 0, 255)
        with Program(SESSION, SCREEN, "0", "200") as p:
            p.menu_command(*MENU_PATHS["centre"])  # the prompt, centred, then crosses the line
            wait_until(lambda: SCREEN.rect(p.line)[1] > 300, 5, "the line at the centre")
            top = SCREEN.rect(p.line)[1]
            p.menu_command(*MENU_PATHS["typed"])
            px, py, pw, ph = SCREEN.frame_rect(p.prompt(MOVE_CAPTION))
            self.assertTrue(py < top and top + 3 < py + ph, "the prompt crosses the line's row")
            SCREEN.window_manager_sync(required=False)

            def line_in_prompt():
                rows = SCREEN.pixels(px, top, pw, 3)
                return sum(pixel in (RED, YELLOW) for row in rows for pixel in row)

            self.assertEqual(steady(line_in_prompt, 0.3), 0, "line pixels inside the prompt")
            outside = [row[0] for row in SCREEN.pixels(max(px - 20, 0), top, 1, 3)]
            self.assertEqual(outside, [RED, RED, YELLOW], "the line beside the prompt")
            SCREEN.key("Escape")
            p.prompt_closed()
            window = SCREEN.ordinary_window(magenta)
            try:
                self.assertEqual(eventually(lambda: SCREEN.pixel(500, 100), magenta), magenta)
                raise_over(window, p.line, p.bubble)
                rows = eventually(
                    lambda: [row[0] for row in SCREEN.pixels(500, top, 1, 3)], [RED, RED, YELLOW]
                )
                self.assertEqual(rows, [RED, RED, YELLOW], "the line above the window again")
                bubble_x, bubble_y, _, bubble_h = p.bubble_rect()
                self.assertNotIn(
                    SCREEN.pixel(bubble_x + 35, bubble_y + bubble_h // 2), (magenta, BACKGROUND)
                )
            finally:
                window.destroy()
                SCREEN.x.sync()


def raise_over(window, *ours):
    """Puts the managed `window` over our windows. Unmanaged ones (the X11 program's) go
    straight below its frame, which no window manager stops; a managed line is above it
    by the manager's rule, so the manager is asked to raise the window."""
    if BACKEND.application_window:
        frame = window.query_tree().parent
        frame = window if frame == SCREEN.root else frame
        for w in ours:
            w.configure(sibling=frame, stack_mode=X.Below)
    else:
        window.configure(stack_mode=X.Above)
    SCREEN.x.sync()


if __name__ == "__main__":
    unittest.main()
