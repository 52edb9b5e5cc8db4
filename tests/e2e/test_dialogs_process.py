"""The menu and the prompts shown by guideline-dialogs, asked for through the client that the
X11 backend calls (dialog_driver stands in for the line), under openbox and mutter: chosen by
keys and by mouse, dismissed, typed into and cancelled with real input; the prompt's frame
centred on the (primary) monitor, its caption room, the length limit; the helper parked
between uses, killed when the caller gives up, ending quietly with status 1 when the X server
goes; requests answered in their order, one that comes during a dialog kept for after it;
no file written and nothing printed.

GUIDELINE_E2E_PROGRAM is the driver; guideline-dialogs lies beside it."""

import ctypes
import ctypes.util
import os
import select
import shutil
import subprocess
import tempfile
import time
import unittest

from Xlib import X, Xatom

import child_process
from backends import PROGRAM
from clipboard_owner import ClipboardOwner
from polling import eventually, wait_until
from screen import Screen
from x_session import Session


MENU_END = 4  # "конец" in the driver's menu: Новое имя, Переместить в > начало центр конец, ...
RENAME_CAPTION = "Новое имя линии"


def start_helper(test, session):
    """guideline-dialogs on its own, its three pipes the test's, without XDG_RUNTIME_DIR;
    killed and its pipes closed at the test's end."""
    env = dict(session.env())
    env.pop("XDG_RUNTIME_DIR")
    helper = subprocess.Popen(
        [os.path.join(os.path.dirname(PROGRAM), "guideline-dialogs")],
        env=env,
        stdin=subprocess.PIPE,
        stdout=subprocess.PIPE,
        stderr=subprocess.PIPE,
    )
    test.addCleanup(end_helper, helper)
    return helper


def end_helper(helper):
    helper.kill()
    helper.wait()
    for pipe in (helper.stdin, helper.stdout, helper.stderr):
        pipe.close()


def wait_helper_shown(screen, helper, what):
    """Waits for a viewable window of the helper's (its menu or prompt)."""
    wait_until(
        lambda: any(
            screen.pid_of(w) == helper.pid and screen.viewable(w) for w in screen.client_windows()
        ),
        10,
        what,
    )


class Driver:
    """dialog_driver with a scrubbed environment: no XDG_RUNTIME_DIR, HOME and TMPDIR empty."""

    def __init__(self, test, *args):
        self.screen = test.screen
        self.home = tempfile.mkdtemp(prefix="dialogs-home-")
        self.tmp = tempfile.mkdtemp(prefix="dialogs-tmp-")
        env = dict(test.session.env(), HOME=self.home, TMPDIR=self.tmp)
        env.pop("XDG_RUNTIME_DIR", None)
        env.pop("DBUS_SESSION_BUS_ADDRESS", None)
        self._stderr = tempfile.TemporaryFile()
        # Unbuffered, so that select() sees every line not yet read.
        self.proc = subprocess.Popen(
            [PROGRAM, *args],
            env=env,
            stdout=subprocess.PIPE,
            bufsize=0,
            stderr=self._stderr,
            preexec_fn=child_process.die_with_parent,
        )
        test.addCleanup(self.stop)
        ready = self.read_line().split()
        self.window = self.screen.x.create_resource_object("window", int(ready[1]))
        wait_until(lambda: self.screen.viewable(self.window), 5, "the driver's window")

    def read_line(self, timeout=10.0):
        ready, _, _ = select.select([self.proc.stdout], [], [], timeout)
        if not ready:
            raise AssertionError("the driver gave no answer")
        return self.proc.stdout.readline().decode().strip()

    def answer(self):
        """The call's answer and how often the caller's X connection was served meanwhile."""
        answer, watched = self.read_line(), self.read_line()
        return answer, int(watched.split()[1])

    def helpers(self):
        """Process ids of the driver's children (the helper, when it runs)."""
        return child_process.children(self.proc.pid)

    def helper_windows(self):
        helpers = self.helpers()
        return [
            w
            for w in self.screen.client_windows()
            if self.screen.pid_of(w) in helpers and self.screen.viewable(w)
        ]

    def click(self, button=3):
        x, y, w, h = self.screen.rect(self.window)
        self.screen.click(x + w // 2, y + h // 2, button)

    def poke(self):
        """A property change on the driver's window: its X connection becomes readable."""
        self.window.change_property(self.screen.atom("GUIDELINE_POKE"), Xatom.CARDINAL, 32, [1])
        self.screen.x.sync()

    def stderr_text(self):
        self._stderr.seek(0)
        return self._stderr.read().decode("utf-8", "replace")

    def left_behind(self):
        return [os.path.join(d, f) for d in (self.home, self.tmp) for f in os.listdir(d)]

    def stop(self):
        if self.proc.poll() is None:
            self.proc.kill()
            self.proc.wait()
        self.proc.stdout.close()
        self._stderr.close()
        shutil.rmtree(self.home, ignore_errors=True)
        shutil.rmtree(self.tmp, ignore_errors=True)


class Xft:
    """Text widths as a title bar draws them, through Xft on a connection of its own."""

    class GlyphInfo(ctypes.Structure):
        _fields_ = [
            ("width", ctypes.c_ushort),
            ("height", ctypes.c_ushort),
            ("x", ctypes.c_short),
            ("y", ctypes.c_short),
            ("xOff", ctypes.c_short),
            ("yOff", ctypes.c_short),
        ]

    def __init__(self, display_name):
        self.xlib = ctypes.CDLL(ctypes.util.find_library("X11"))
        self.xft = ctypes.CDLL(ctypes.util.find_library("Xft"))
        self.xlib.XOpenDisplay.restype = ctypes.c_void_p
        self.xft.XftFontOpenName.restype = ctypes.c_void_p
        self.xft.XftFontOpenName.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_char_p]
        self.xft.XftTextExtentsUtf8.argtypes = [
            ctypes.c_void_p,
            ctypes.c_void_p,
            ctypes.c_char_p,
            ctypes.c_int,
            ctypes.POINTER(self.GlyphInfo),
        ]
        self.xlib.XCloseDisplay.argtypes = [ctypes.c_void_p]
        self.dpy = self.xlib.XOpenDisplay(display_name.encode())

    def width(self, text, font):
        handle = self.xft.XftFontOpenName(self.dpy, 0, font.encode())
        info = self.GlyphInfo()
        data = text.encode()
        self.xft.XftTextExtentsUtf8(self.dpy, handle, data, len(data), ctypes.byref(info))
        return info.xOff

    def close(self):
        self.xlib.XCloseDisplay(self.dpy)


class DialogCases:
    """The cases, run under each window manager by the classes below."""

    window_manager = None
    # mutter is a clipboard manager: it reads the clipboard itself whenever its owner
    # changes, so the test's clipboard cannot tell the prompt's paste from mutter's copy.
    clipboard_manager = False

    @classmethod
    def setUpClass(cls):
        if not PROGRAM:
            raise RuntimeError("set GUIDELINE_E2E_PROGRAM to dialog_driver")
        cls.session = Session(1280, 1024, cls.window_manager)
        cls.addClassCleanup(cls.session.stop)
        cls.session.start()
        cls.screen = Screen(cls.session)
        # The manager answers _NET_SUPPORTING_WM_CHECK before it manages windows: mutter on
        # software GL takes seconds more, and openbox loses a map request that comes while it
        # starts. Map a probe window, again if need be, until the manager has shown it.
        probe = cls.screen.root.create_window(0, 0, 10, 10, 0, X.CopyFromParent)
        deadline = time.monotonic() + 30
        while True:
            probe.map()
            cls.screen.x.sync()
            if eventually(lambda: cls.screen.viewable(probe), True, timeout=1.0):
                break
            if time.monotonic() > deadline:
                raise AssertionError(f"{cls.window_manager} maps no window")
            probe.unmap()
        probe.destroy()
        cls.screen.x.sync()

    def setUp(self):
        self.screen.move_pointer(5, 5)

    def assertQuietAndClean(self, driver):
        self.assertEqual(driver.stderr_text(), "")
        self.assertEqual(driver.left_behind(), [])

    # ---- the menu ----
    def open_menu(self, driver, windows=1):
        driver.click(3)
        wait_until(lambda: len(driver.helper_windows()) >= windows, 10, "the menu")
        wait_until(self.screen.keyboard_grabbed, 5, "the menu to take the keys")
        # The menu opens under the pointer; left there, its hover would fight the keys.
        self.screen.move_pointer(self.session.width - 1, self.session.height - 1)

    def test_menu_answers_by_keys_mouse_and_escape_from_one_parked_helper(self):
        driver = Driver(self, "menu", "3")
        # By keys, serving the caller's connection meanwhile.
        self.open_menu(driver)
        helper = driver.helpers()
        driver.poke()
        self.screen.keys("Down", "Down", "Right")
        wait_until(lambda: len(driver.helper_windows()) == 2, 5, "the submenu")
        self.screen.keys("Down", "Down", "Return")
        answer, watched = driver.answer()
        self.assertEqual(answer, f"menu {MENU_END}")
        self.assertGreaterEqual(watched, 1)
        wait_until(lambda: not driver.helper_windows(), 5, "the menu to close")

        # By mouse: down the menu until the submenu opens, then its last entry.
        self.open_menu(driver)
        self.assertEqual(driver.helpers(), helper, "the helper parked and served again")
        mx, my, mw, mh = self.screen.rect(driver.helper_windows()[0])
        for y in range(my + 4, my + mh, 4):
            self.screen.move_pointer(mx + mw // 3, y)
            if eventually(lambda: len(driver.helper_windows()), 2, timeout=0.4) == 2:
                break
        sub = [w for w in driver.helper_windows() if self.screen.rect(w)[0] != mx]
        self.assertEqual(len(sub), 1, "the submenu opened beside the menu")
        sx, sy, sw, sh = self.screen.rect(sub[0])
        self.screen.move_pointer(sx + sw // 2, sy + sh // 2)  # through the middle entry
        self.screen.click(sx + sw // 2, sy + sh * 5 // 6, 1)
        self.assertEqual(driver.answer()[0], f"menu {MENU_END}")

        # Dismissed. The driver ends after its last use, and its helper with it, so the
        # helper is looked at while the menu is open.
        self.open_menu(driver)
        self.assertEqual(driver.helpers(), helper)
        self.screen.key("Escape")
        self.assertEqual(driver.answer()[0], "menu -1")
        self.assertQuietAndClean(driver)

    def test_a_caller_that_gives_up_kills_the_helper_and_the_next_use_starts_afresh(self):
        driver = Driver(self, "menu", "2", "give-up")
        self.open_menu(driver)
        helper = driver.helpers()
        self.assertEqual(len(helper), 1)
        driver.poke()
        answer, watched = driver.answer()
        self.assertEqual(answer, "menu -1")
        self.assertGreaterEqual(watched, 1)
        self.assertEqual(driver.helpers(), [], "the helper killed and reaped (no zombie)")
        wait_until(lambda: not driver.helper_windows(), 5, "the menu to go")
        self.assertFalse(os.path.exists(f"/proc/{helper[0]}"))
        # The server lets the killed helper's grab go once it has seen the connection close.
        wait_until(lambda: not self.screen.keyboard_grabbed(), 5, "the grab to go")
        self.open_menu(driver)
        self.screen.key("Escape")
        self.assertEqual(driver.answer()[0], "menu -1")
        self.assertQuietAndClean(driver)

    def test_a_call_while_a_dialog_is_open_is_refused_at_once_and_the_first_still_answers(self):
        # As a second right click that reaches the line before its menu calls in again.
        for dialog in ("menu", "prompt"):
            with self.subTest(dialog=dialog):
                if dialog == "menu":
                    driver = Driver(self, "menu", "1", "call-again")
                    self.open_menu(driver)
                else:
                    driver = Driver(
                        self, "prompt", RENAME_CAPTION, "Имя:", "Линия", "255", "1", "call-again"
                    )
                    self.open_prompt(driver, RENAME_CAPTION)
                driver.poke()
                refused = "menu -1" if dialog == "menu" else "cancelled"
                self.assertEqual(driver.read_line(), f"again {refused}")
                self.assertEqual(len(driver.helpers()), 1)
                if dialog == "menu":
                    self.screen.keys("Down", "Down", "Right")
                    wait_until(lambda: len(driver.helper_windows()) == 2, 5, "the submenu")
                    self.screen.keys("Down", "Down", "Return")
                else:
                    self.screen.key("Return")
                first = f"menu {MENU_END}" if dialog == "menu" else "text " + "Линия".encode().hex()
                self.assertEqual(driver.answer()[0], first)
                self.assertQuietAndClean(driver)

    # ---- the prompt ----
    def open_prompt(self, driver, caption):
        driver.click(1)
        found = []

        def shown():
            found[:] = [w for w in driver.helper_windows() if self.screen.title(w) == caption]
            return bool(found)

        wait_until(shown, 10, f"the prompt {caption!r}")
        dialog = found[0]
        wait_until(lambda: self.screen.focus() == dialog, 5, "the prompt's focus")
        # Focused before it is painted: a change of pixels is only the paste's once it is.
        wait_until(lambda: self.ink(dialog) > 0, 5, "the prompt painted")
        return dialog

    def ink(self, window):
        """How many of the window's pixels on the screen are dark (text)."""
        x, y, w, h = self.screen.rect(window)
        return sum(1 for row in self.screen.pixels(x, y, w, h) for rgb in row if sum(rgb) < 200)

    def frame(self, dialog):
        x, y, w, h = self.screen.rect(dialog)
        prop = dialog.get_full_property(self.screen.atom("_NET_FRAME_EXTENTS"), Xatom.CARDINAL)
        left, right, top, bottom = prop.value if prop else (0, 0, 0, 0)
        return x - left, y - top, w + left + right, h + top + bottom

    def test_prompt_is_centred_owned_by_the_line_and_wide_enough_for_its_caption(self):
        xft = Xft(self.session.name)
        self.addCleanup(xft.close)
        for caption in (RENAME_CAPTION, "Куда переместить линию: координата от края экрана"):
            with self.subTest(caption=caption):
                driver = Driver(self, "prompt", caption, "Имя:", "Линия", "255")
                dialog = self.open_prompt(driver, caption)
                fx_, fy, fw, fh = self.frame(dialog)
                self.assertLessEqual(abs(fx_ + fw / 2 - self.session.width / 2), 1)
                self.assertLessEqual(abs(fy + fh / 2 - self.session.height / 2), 1)
                transient = dialog.get_full_property(Xatom.WM_TRANSIENT_FOR, Xatom.WINDOW)
                self.assertEqual(transient.value[0], driver.window.id)
                title = xft.width(caption, "DejaVu Sans:bold:pixelsize=15")
                # The caption in a bold 15-px title font, and room for a close box.
                self.assertGreaterEqual(self.screen.rect(dialog)[2], title + 40)
                self.screen.key("Escape")
                self.assertEqual(driver.answer()[0], "cancelled")
                self.assertQuietAndClean(driver)

    def test_prompt_answers(self):
        emoji = "Линия \U0001F600"
        cases = [
            # value, what the user does, answer (None: cancelled)
            ("старое", ("type", "ok"), "ok"),  # focused, its value all selected
            (emoji, ("keys",), emoji),  # Enter keeps the value
            ("abc", ("keys", "Escape"), None),
            ("abc", ("close",), None),  # the window manager's close (the title's close box)
            ("", ("paste", "ж" * 300), "ж" * 255),
            ("", ("paste", "я" * 254 + "\U0001F600" * 23), "я" * 254),  # no half emoji
        ]
        for value, action, expected in cases:
            with self.subTest(value=value, action=action[0]):
                if action[0] == "paste" and self.clipboard_manager:
                    self.skipTest(f"{self.window_manager} takes over the test's clipboard")
                driver = Driver(self, "prompt", RENAME_CAPTION, "Имя:", value, "255")
                dialog = self.open_prompt(driver, RENAME_CAPTION)
                if action[0] == "type":
                    self.screen.type_text(action[1])
                    self.screen.key("Return")
                elif action[0] == "keys":
                    self.screen.keys(*(action[1:] or ("Return",)))
                elif action[0] == "close":
                    self.screen.client_message_to_root(
                        dialog, "_NET_CLOSE_WINDOW", [X.CurrentTime, 2]
                    )
                else:
                    before = self.ink(dialog)
                    with ClipboardOwner(self.session.name, action[1]) as clipboard:
                        self.screen.key("v", "Control_L")
                        self.assertTrue(clipboard.served.wait(5), "the paste")
                        # A field full of glyphs, not the blinking cursor's few pixels.
                        wait_until(
                            lambda: self.ink(dialog) > before + 200, 5, "the pasted text shown"
                        )
                    self.screen.key("Return")
                answer = driver.answer()[0]
                got = (
                    None
                    if answer == "cancelled"
                    else bytes.fromhex(answer.split(" ", 1)[1] if " " in answer else "").decode()
                )
                self.assertEqual(got, expected)
                wait_until(lambda: not driver.helper_windows(), 5, "the prompt to close")
                self.assertQuietAndClean(driver)

    def test_prompt_on_a_primary_monitor_away_from_the_origin(self):
        env = self.session.env()
        subprocess.run(
            ["xrandr", "--setmonitor", "*right", "640/169x1024/271+640+0", "none"],
            env=env,
            capture_output=True,
        )
        self.addCleanup(
            subprocess.run, ["xrandr", "--delmonitor", "right"], env=env, capture_output=True
        )
        listed = subprocess.run(
            ["xrandr", "--listmonitors"], env=env, capture_output=True, text=True
        ).stdout
        primary = [
            line.split()[2]
            for line in listed.splitlines()[1:]
            if line.split()[1].startswith(("*", "+*"))
        ]
        if not primary or primary[0].endswith("+0+0"):
            self.skipTest(
                "this Xvfb cannot make a primary monitor away from the origin: "
                "xrandr --setmonitor adds only monitors that are not primary"
            )
        size, x, y = primary[0].split("+")
        width, height = (int(v.split("/")[0]) for v in size.split("x"))
        driver = Driver(self, "prompt", RENAME_CAPTION, "Имя:", "Линия", "255")
        fx_, fy, fw, fh = self.frame(self.open_prompt(driver, RENAME_CAPTION))
        self.assertLessEqual(abs(fx_ + fw / 2 - (int(x) + width / 2)), 1)
        self.assertLessEqual(abs(fy + fh / 2 - (int(y) + height / 2)), 1)
        self.screen.key("Escape")
        self.assertEqual(driver.answer()[0], "cancelled")


class LostConnection(unittest.TestCase):
    """The X server killed under the helper, with a menu or a prompt open or while parked:
    it ends with status 1, quietly, never of a signal (the line reports the loss)."""

    REQUESTS = {
        "menu": "menu 0 0 10 10 1\n0 1\nx\n",
        "prompt": "prompt 0 0 255\n1\na\n1\nb\n1\nc\n",
    }

    def test_helper_ends_with_status_1_when_the_server_goes(self):
        for state in ("menu", "prompt", "parked"):
            with self.subTest(state=state):
                session = Session(640, 480, None)
                self.addCleanup(session.stop)
                session.start()
                screen = Screen(session)
                helper = start_helper(self, session)
                helper.stdin.write(
                    self.REQUESTS["prompt" if state == "prompt" else "menu"].encode()
                )
                helper.stdin.flush()
                wait_helper_shown(screen, helper, state)
                if state == "parked":
                    wait_until(screen.keyboard_grabbed, 5, "the menu to take the keys")
                    screen.key("Escape")
                    self.assertEqual(helper.stdout.readline(), b"none\n")
                session.x.close()
                session.x = None
                session._procs[0].kill()
                if state == "parked":  # blocked in its read until the next request
                    helper.stdin.write(self.REQUESTS["menu"].encode())
                    helper.stdin.flush()
                self.assertEqual(helper.wait(10), 1)
                self.assertEqual(helper.stdout.read(), b"")
                self.assertEqual(helper.stderr.read(), b"")
                session.stop()


class Requests(unittest.TestCase):
    """The helper on its own, its stdin and stdout pipes of the test's: requests are answered
    one after another in their order, a request that comes while a dialog is open is kept
    for after it (never taken for the line hanging up), and only the end of its input ends
    it, at once, also with a dialog open."""

    MENU = "menu 0 0 10 10 1\n0 1\nx\n"

    def setUp(self):
        self.session = Session(640, 480, None)
        self.addCleanup(self.session.stop)
        self.session.start()
        self.screen = Screen(self.session)
        self.helper = start_helper(self, self.session)

    def menu_shown(self):
        wait_helper_shown(self.screen, self.helper, "the menu")
        wait_until(self.screen.keyboard_grabbed, 5, "the menu to take the keys")

    def send(self, text):
        self.helper.stdin.write(text.encode())
        self.helper.stdin.flush()

    def test_requests_are_answered_in_order_and_only_the_end_of_input_ends_the_helper(self):
        self.send(self.MENU)
        for use in ("first", "second"):
            with self.subTest(menu=use):
                self.menu_shown()
                if use == "first":
                    self.send(self.MENU)  # while the first menu is open
                    time.sleep(0.1)
                self.screen.key("Escape")
                self.assertEqual(self.helper.stdout.readline(), b"none\n")
                if use == "second":  # after the first, the queued menu takes the keys at once
                    wait_until(lambda: not self.screen.keyboard_grabbed(), 5, "the menu to close")
        self.assertIsNone(self.helper.poll(), "parked for the next request")
        self.send(self.MENU)
        self.menu_shown()
        self.helper.stdin.close()  # the line hangs up with the menu open
        self.assertEqual(self.helper.wait(5), 0)
        self.assertEqual(self.helper.stdout.read(), b"")
        self.assertEqual(self.helper.stderr.read(), b"")


class Malformed(unittest.TestCase):
    """A request that is not the protocol ends the helper with status 3, answering nothing
    and showing nothing: counts past their 9 digits or wrapping a size, signs, words
    missing or extra."""

    REQUESTS = {
        "an unknown request": "show 0 0 255\n",
        "a menu of too many entries": "menu 0 0 10 10 10001\n",
        "a menu count past 9 digits": "menu 0 0 10 10 4294967297\n0 1\nx\n",
        "a negative menu count": "menu 0 0 10 10 -1\n",
        "an entry size that wraps": "menu 0 0 10 10 1\n0 18446744073709551615\nx\n",
        "an entry size past 9 digits": "menu 0 0 10 10 1\n0 1000000000\nx\n",
        "an entry without its newline": "menu 0 0 10 10 1\n0 1\nxy\n",
        "a negative prompt length": "prompt 0 0 -5\n1\na\n1\nb\n1\nc\n",
        "a prompt string size that wraps": "prompt 0 0 255\n18446744073709551615\na\n",
        "a prompt missing a word": "prompt 0 255\n1\na\n1\nb\n1\nc\n",
        "a menu with a word too many": "menu 0 0 10 10 1 1\n0 1\nx\n",
        "two spaces between words": "menu 0  0 10 10 1\n0 1\nx\n",
    }

    def test_a_request_out_of_the_protocol_ends_the_helper_with_status_3(self):
        session = Session(640, 480, None)
        self.addCleanup(session.stop)
        session.start()
        screen = Screen(session)
        for name, request in self.REQUESTS.items():
            with self.subTest(request=name):
                helper = start_helper(self, session)
                helper.stdin.write(request.encode())
                helper.stdin.flush()  # and left open: only the request can end it
                self.assertEqual(helper.wait(10), 3)
                self.assertEqual(helper.stdout.read(), b"")
                self.assertEqual(helper.stderr.read(), b"")
                self.assertFalse(
                    any(screen.pid_of(w) == helper.pid for w in screen.client_windows())
                )


class UnderOpenbox(DialogCases, unittest.TestCase):
    window_manager = "openbox"


class UnderMutter(DialogCases, unittest.TestCase):
    window_manager = "mutter"
    clipboard_manager = True


if __name__ == "__main__":
    unittest.main()
