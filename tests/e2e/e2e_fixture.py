"""End-to-end fixture: an X server and window manager of the suite's own, the program
started through its backend's command, and what a user sees and does there.

The only part that knows which program runs is BACKENDS below; the cases use the
methods of Program and Session and stay the same for every backend. An entry gives:
  command(program) -> the argv that starts the program (a prefix such as "wine" goes here)
  window_pid(proc) -> the process id that the program's windows carry in _NET_WM_PID
  env              -> extra environment for the program
  exit_timeout     -> seconds the program may take to end after it was closed
CTest chooses the entry with GUIDELINE_E2E_BACKEND and the program with
GUIDELINE_E2E_PROGRAM.

A suite (one test module) makes one Session: Xvfb on a free display number, openbox
with tests/e2e/openbox-rc.xml (no key bindings, which would swallow the line's keys),
optionally xcompmgr; all started and stopped by process id.
"""

import ctypes
import os
import signal
import subprocess
import tempfile
import time
import unittest
from dataclasses import dataclass, field
from typing import Callable

from Xlib import X, XK, Xatom, display
from Xlib.ext import shape, xtest

import wine_runner


@dataclass
class Backend:
    command: Callable[[str], list]
    window_pid: Callable[[subprocess.Popen], int] = lambda proc: proc.pid
    env: dict = field(default_factory=dict)
    exit_timeout: float = 5.0
    # Runs before each start, with the session's environment and the program's path.
    prepare: Callable[[dict, str], None] = lambda env, program: None
    # A window wholly off the screen: X holds it there, or (Wine) it is unmapped. Wine
    # therefore keeps a sliver of the line on screen, since an unmapped window cannot
    # hold the keyboard focus: LINE_SLIVER pixels at the bottom or right edge, one at
    # the top or left edge.
    unmaps_off_screen: bool = False
    # A drag runs in the window manager's move loop (Wine), whose frames leave the line's
    # axis until the program pins it back; otherwise no frame ever leaves it.
    window_manager_drags: bool = False
    # An open menu grabs the keyboard (Qt's popups do), so a test can tell when the menu
    # is ready for its keys; a slow program (valgrind) may map it well before that.
    menus_grab_keyboard: bool = False


BACKENDS = {
    "qt": Backend(command=lambda program: [program], menus_grab_keyboard=True),
    "wine": Backend(command=wine_runner.command, env=wine_runner.PREFIX.env(),
                    prepare=wine_runner.PREFIX.prepare, exit_timeout=15.0,
                    unmaps_off_screen=True, window_manager_drags=True),
}

HERE = os.path.dirname(os.path.abspath(__file__))


def _fluxbox(session):
    """fluxbox without a wallpaper: its wallpaper helper fails on Xvfb and pops up an error
    box that takes the focus. Its configuration wants absolute paths, so it is written per
    session."""
    folder = session._runtime_dir()
    overlay = os.path.join(folder, "fluxbox-overlay")
    init = os.path.join(folder, "fluxbox-init")
    with open(overlay, "w") as f:
        f.write("background: none\n")
    with open(init, "w") as f:
        f.write(f"session.styleOverlay: {overlay}\n")
    return ["fluxbox", "-no-slit", "-no-toolbar", "-rc", init]


# The EWMH window managers a session can run (a command, or a function of the session
# that gives one); openbox is the usual one.
WINDOW_MANAGERS = {
    "openbox": ["openbox", "--config-file", os.path.join(HERE, "openbox-rc.xml")],
    "fluxbox": _fluxbox,
    "icewm": ["icewm", "--config", os.path.join(HERE, "icewm-preferences")],
}
BACKEND = BACKENDS[os.environ.get("GUIDELINE_E2E_BACKEND", "qt")]
PROGRAM = os.environ.get("GUIDELINE_E2E_PROGRAM", "")

LINE_THICKNESS = 3
LINE_SLIVER = 2
BUBBLE_SIZE = (70, 60)


def _die_with_parent():
    """Run in each child: it gets SIGTERM if the suite itself is killed (a CTest timeout)."""
    PR_SET_PDEATHSIG = 1
    ctypes.CDLL("libc.so.6", use_errno=True).prctl(PR_SET_PDEATHSIG, signal.SIGTERM)


def eventually(probe, expected, timeout=3.0):
    """Polls `probe` until it returns `expected` or the time is up; returns its last value."""
    deadline = time.monotonic() + timeout
    while True:
        value = probe()
        if value == expected or time.monotonic() > deadline:
            return value
        time.sleep(0.02)


def changed(probe, old, timeout=3.0):
    """Polls `probe` until it returns something not in `old` or the time is up; returns its
    last value."""
    deadline = time.monotonic() + timeout
    while True:
        value = probe()
        if value not in old or time.monotonic() > deadline:
            return value
        time.sleep(0.02)


def wait_until(condition, timeout=5.0, what="condition"):
    deadline = time.monotonic() + timeout
    while not condition():
        if time.monotonic() > deadline:
            raise AssertionError(f"timed out waiting for {what}")
        time.sleep(0.02)


class Session:
    """Xvfb + openbox (+ xcompmgr) on one display, for one suite."""

    def __init__(self, width, height, window_manager="openbox"):
        self.width, self.height = width, height
        self.window_manager = window_manager  # a key of WINDOW_MANAGERS, or None
        self.number = None  # the free display number the server chose, once started
        self.name = None
        self._procs = []
        self._compositor = None
        self._runtime = None
        self.x = None

    def start_for_module(self):
        """Starts the session for the test module that calls this from setUpModule, and
        stops it when the module is done; returns its Screen."""
        unittest.addModuleCleanup(self.stop)
        self.start()
        return Screen(self)

    def start(self):
        self._start_server()
        self.x = self._connect()
        if self.window_manager is None:
            return self
        command = WINDOW_MANAGERS[self.window_manager]
        self._spawn(command(self) if callable(command) else command)
        root = self.x.screen().root
        check = self.x.intern_atom("_NET_SUPPORTING_WM_CHECK")
        wait_until(lambda: root.get_full_property(check, Xatom.WINDOW) is not None, 10,
                   self.window_manager)
        return self

    @property
    def server_pid(self):
        return self._procs[0].pid

    def server_command(self, displayfd):
        """The X server's argv, which writes its display number to `displayfd` once it
        accepts connections; a suite that needs another server overrides it."""
        return ["Xvfb", "-displayfd", str(displayfd), "-screen", "0",
                f"{self.width}x{self.height}x24", "-nolisten", "tcp", "-br", "-noreset"]

    def _start_server(self):
        """Starts the X server on a display number that it finds free itself, so that
        suites run beside each other and beside other X servers on the machine."""
        read_end, write_end = os.pipe()
        try:
            proc = subprocess.Popen(self.server_command(write_end), env=dict(os.environ),
                                    stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                                    pass_fds=(write_end,), preexec_fn=_die_with_parent)
            self._procs.append(proc)
            os.close(write_end)
            write_end = None
            with os.fdopen(read_end, "rb") as pipe:
                read_end = None
                number = pipe.readline().strip()
        finally:
            for fd in (read_end, write_end):
                if fd is not None:
                    os.close(fd)
        if not number:
            raise RuntimeError(f"{self.server_command(0)[0]} did not start")
        self.number = int(number)
        self.name = f":{self.number}"

    def start_compositor(self):
        self._compositor = self._spawn(["xcompmgr"])
        # xcompmgr redirects the windows and paints the root itself once it runs.
        time.sleep(0.5)

    def stop_compositor(self):
        self._stop(self._compositor)
        self._compositor = None
        time.sleep(0.3)

    def stop(self):
        if self.x is not None:
            self.x.close()
            self.x = None
        for proc in reversed(self._procs):
            self._stop(proc)
        self._procs.clear()
        if self._runtime is not None:
            self._runtime.cleanup()
            self._runtime = None

    def env(self):
        env = dict(os.environ, DISPLAY=self.name)
        # Qt warns on stderr without a private (0700) runtime directory.
        env.setdefault("XDG_RUNTIME_DIR", self._runtime_dir())
        return env

    def _runtime_dir(self):
        if self._runtime is None:
            self._runtime = tempfile.TemporaryDirectory(prefix=f"xdg-runtime-{self.number}-")
            os.chmod(self._runtime.name, 0o700)
        return self._runtime.name

    def _spawn(self, argv):
        proc = subprocess.Popen(argv, env=self.env(), stdout=subprocess.DEVNULL,
                                stderr=subprocess.DEVNULL, preexec_fn=_die_with_parent)
        self._procs.append(proc)
        return proc

    @staticmethod
    def _stop(proc):
        if proc is None or proc.poll() is not None:
            return
        proc.terminate()
        try:
            proc.wait(5)
        except subprocess.TimeoutExpired:
            proc.kill()
            proc.wait()

    def _connect(self):
        deadline = time.monotonic() + 10
        while True:
            try:
                return display.Display(self.name)
            except Exception:  # the server is not listening yet
                if time.monotonic() > deadline:
                    raise
                time.sleep(0.05)


class Screen:
    """Reading and driving the session's screen: windows, pixels, real input."""

    def __init__(self, session, own_connection=False):
        """On the session's connection, or on one of its own (to select events apart)."""
        self.session = session
        self.x = session._connect() if own_connection else session.x
        self.root = self.x.screen().root

    def atom(self, name):
        return self.x.intern_atom(name)

    # ---- windows ----
    def client_windows(self):
        """Top-level client windows: unmanaged children of the root, and the windows that
        the window manager manages (those with WM_STATE), inside its frames."""
        def managed_in(window, depth):
            if window.get_full_property(self.atom("WM_STATE"), X.AnyPropertyType) is not None:
                return [window]
            if depth == 0:
                return []
            return [c for child in window.query_tree().children
                    for c in managed_in(child, depth - 1)]

        result = []
        for top in self.root.query_tree().children:
            try:
                # Some window managers (fluxbox) make their frames override-redirect;
                # without a window manager a client stays a plain child of the root.
                managed = managed_in(top, 2)
                if managed:
                    result.extend(managed)
                elif top.get_attributes().override_redirect or self.pid_of(top):
                    result.append(top)
            except Exception:  # the window went away meanwhile
                pass
        return result

    def pid_of(self, window):
        try:
            prop = window.get_full_property(self.atom("_NET_WM_PID"), Xatom.CARDINAL)
        except Exception:  # the window went away meanwhile
            return None
        return prop.value[0] if prop else None

    def off_screen(self, window):
        try:
            x, y, width, height = self.rect(window)
        except Exception:  # the window went away meanwhile
            return False
        return (x >= self.session.width or y >= self.session.height or x + width <= 0 or
                y + height <= 0)

    def viewable(self, window):
        try:
            return window.get_attributes().map_state == X.IsViewable
        except Exception:
            return False

    def rect(self, window):
        """The window's root position and size."""
        geometry = window.get_geometry()
        origin = self.root.translate_coords(window, 0, 0)
        return (origin.x, origin.y, geometry.width, geometry.height)

    def title(self, window):
        prop = window.get_full_property(self.atom("_NET_WM_NAME"), self.atom("UTF8_STRING"))
        return None if prop is None else prop.value.decode("utf-8")

    def states(self, window):
        prop = window.get_full_property(self.atom("_NET_WM_STATE"), Xatom.ATOM)
        return {self.x.get_atom_name(a) for a in (prop.value if prop else [])}

    def cardinal(self, window, name):
        prop = window.get_full_property(self.atom(name), Xatom.CARDINAL)
        return None if prop is None else prop.value[0]

    def taskbar_entries(self, pid):
        """The windows of process `pid` that the window manager lists for a taskbar."""
        listed = self.root.get_full_property(self.atom("_NET_CLIENT_LIST"), Xatom.WINDOW)
        windows = [self.x.create_resource_object("window", w) for w in listed.value]
        return [w.id for w in windows if self.pid_of(w) == pid
                and "_NET_WM_STATE_SKIP_TASKBAR" not in self.states(w)]

    def focus(self):
        return self.x.get_input_focus().focus

    def keyboard_grabbed(self):
        """True while another client holds the keyboard (a grab of ours then fails)."""
        status = self.root.grab_keyboard(False, X.GrabModeAsync, X.GrabModeAsync, X.CurrentTime)
        if status != X.GrabSuccess:
            return True
        self.x.ungrab_keyboard(X.CurrentTime)
        self.x.sync()
        return False

    def shape_rectangles(self, window):
        return window.shape_get_rectangles(shape.SK.Bounding).rectangles

    # ---- pixels ----
    def pixels(self, x, y, width, height):
        """Rows of (r, g, b) read back from the screen."""
        image = self.root.get_image(x, y, width, height, X.ZPixmap, 0xFFFFFFFF)
        data = image.data
        return [[(data[(row * width + col) * 4 + 2], data[(row * width + col) * 4 + 1],
                  data[(row * width + col) * 4]) for col in range(width)]
                for row in range(height)]

    def pixel(self, x, y):
        return self.pixels(x, y, 1, 1)[0][0]

    # ---- input ----
    def _keycode(self, name):
        return self.x.keysym_to_keycode(XK.string_to_keysym(name))

    def key(self, name, *modifiers, hold=0.0):
        for m in modifiers:
            xtest.fake_input(self.x, X.KeyPress, self._keycode(m))
        xtest.fake_input(self.x, X.KeyPress, self._keycode(name))
        self.x.sync()
        if hold:
            time.sleep(hold)
        xtest.fake_input(self.x, X.KeyRelease, self._keycode(name))
        for m in reversed(modifiers):
            xtest.fake_input(self.x, X.KeyRelease, self._keycode(m))
        self.x.sync()

    def hold_key(self, name, down):
        xtest.fake_input(self.x, X.KeyPress if down else X.KeyRelease, self._keycode(name))
        self.x.sync()

    def keys(self, *names, pause=0.05):
        for name in names:
            self.key(name)
            time.sleep(pause)

    def type_text(self, text):
        names = {"-": "minus", " ": "space"}
        for ch in text:
            if ch.isupper():
                self.key(ch.lower(), "Shift_L")
            else:
                self.key(names.get(ch, ch))

    def move_pointer(self, x, y):
        xtest.fake_input(self.x, X.MotionNotify, x=x, y=y)
        self.x.sync()

    def button(self, number, down):
        xtest.fake_input(self.x, X.ButtonPress if down else X.ButtonRelease, number)
        self.x.sync()

    def click(self, x, y, number=1):
        self.move_pointer(x, y)
        self.button(number, True)
        time.sleep(0.05)
        self.button(number, False)

    # ---- other clients ----
    def ordinary_window(self, rgb):
        """A plain managed window over the whole screen, filled with `rgb`."""
        screen = self.x.screen()
        pixel = screen.default_colormap.alloc_color(*(c * 257 for c in rgb)).pixel
        window = self.root.create_window(0, 0, self.session.width, self.session.height, 0,
                                         screen.root_depth, X.InputOutput, X.CopyFromParent,
                                         background_pixel=pixel)
        window.set_wm_name("ordinary")
        window.map()
        self.x.sync()
        wait_until(lambda: self.viewable(window), 5, "the ordinary window")
        return window

    def client_message_to_root(self, window, type_name, data):
        from Xlib.protocol import event
        message = event.ClientMessage(window=window, client_type=self.atom(type_name),
                                      data=(32, (data + [0] * 5)[:5]))
        self.root.send_event(message, event_mask=X.SubstructureRedirectMask |
                             X.SubstructureNotifyMask)
        self.x.sync()


class Program:
    """The program under test: one line and its bubble."""

    def __init__(self, session, screen, *args, env=None):
        self.session, self.screen = session, screen
        self.args = list(args)
        if not PROGRAM:
            raise RuntimeError("set GUIDELINE_E2E_PROGRAM to the program under test")
        BACKEND.prepare(session.env(), PROGRAM)
        # A pointer left resting where the bubble comes (the last case's click) would show
        # its hint, a window besides the line and the bubble: the bottom-right corner is
        # never under a bubble.
        screen.move_pointer(session.width - 1, session.height - 1)
        self._stderr = tempfile.TemporaryFile()
        self.proc = subprocess.Popen(BACKEND.command(PROGRAM) + self.args,
                                     env=dict(session.env(), **BACKEND.env, **(env or {})),
                                     stdout=subprocess.DEVNULL, stderr=self._stderr,
                                     preexec_fn=_die_with_parent)
        self.line = self.bubble = None

    def __enter__(self):
        return self.wait_ready()

    def __exit__(self, *exc):
        self.stop()

    def windows(self, with_off_screen=False):
        """The program's viewable windows, and with_off_screen those that are unmapped
        because they lie wholly off the screen."""
        pid = BACKEND.window_pid(self.proc)
        return [w for w in self.screen.client_windows()
                if self.screen.pid_of(w) == pid and
                (self.screen.viewable(w) or with_off_screen and self.screen.off_screen(w))]

    def wait_ready(self):
        """Waits for the line and the bubble the first tick shows, the line's focus, and
        both windows settled at their places and painted."""
        def found():
            line = bubble = None
            for w in self.windows(with_off_screen=BACKEND.unmaps_off_screen):
                _, _, width, height = self.screen.rect(w)
                if (width, height) == BUBBLE_SIZE:
                    bubble = w
                elif LINE_THICKNESS in (width, height):
                    line = w
            self.line, self.bubble = line, bubble
            return line is not None and bubble is not None and \
                self.screen.focus() == line
        wait_until(found, 10, "the line, its bubble and the line's focus")
        self._wait_settled()
        return self

    def _wait_settled(self, quiet=0.3, timeout=10.0):
        """The first tick shows the bubble where it was made (the middle of the screen) and
        then moves it, and the line, to their places; the window manager applies the moves
        and the program paints a moment later. Waits until both windows have kept their
        place and their pixels for `quiet` seconds, with a line on screen showing its two
        band rows (columns) and its own colour, as a user sees it once it has started."""
        def look():
            return self.line_rect(), self.bubble_rect(), self._line_pixels(), \
                self._bubble_pixel()

        deadline = time.monotonic() + timeout
        last, since = look(), time.monotonic()
        while True:
            time.sleep(0.02)
            now = look()
            if now != last:
                last, since = now, time.monotonic()
            elif time.monotonic() - since >= quiet and self._painted(now[2]):
                return
            if time.monotonic() > deadline:
                raise AssertionError(f"timed out waiting for the windows to settle: {now}")

    def _line_pixels(self):
        """The three pixels across the middle of the line, when it lies wholly on screen."""
        x, y, width, height = self.line_rect()
        if x < 0 or y < 0 or x + width > self.session.width or y + height > self.session.height:
            return None
        if width > height:
            middle = x + width // 2
            return [self.screen.pixel(middle, y + i) for i in range(LINE_THICKNESS)]
        middle = y + height // 2
        return [self.screen.pixel(x + i, middle) for i in range(LINE_THICKNESS)]

    @staticmethod
    def _painted(line_pixels):
        if line_pixels is None:
            return True
        band, _, colour = line_pixels
        return line_pixels[1] == band != colour

    def _bubble_pixel(self):
        """A pixel inside the bubble's ellipse, when that lies on screen."""
        x, y, width, height = self.bubble_rect()
        px, py = x + width // 2, y + height // 2
        if not (0 <= px < self.session.width and 0 <= py < self.session.height):
            return None
        return self.screen.pixel(px, py)

    def line_rect(self):
        return self.screen.rect(self.line)

    def bubble_rect(self):
        return self.screen.rect(self.bubble)

    def line_at(self, expected):
        """The line's root position once it is `expected` (or whatever it is after 3 s)."""
        return eventually(lambda: self.line_rect()[:2], expected)

    def bubble_at(self, expected):
        return eventually(lambda: self.bubble_rect()[:2], expected)

    def others(self):
        """Viewable windows of the program besides the line and the bubble (menus, prompts)."""
        return [w for w in self.windows() if w not in (self.line, self.bubble)]

    def open_menu(self, timeout=5.0):
        """A right click on the middle of the bubble; waits for the menu (longer under
        valgrind, where the first menu takes seconds to build)."""
        x, y, w, h = self.bubble_rect()
        self.screen.click(x + w // 2, y + h // 2, 3)
        wait_until(lambda: len(self.others()) >= 1, timeout, "the menu")
        if BACKEND.menus_grab_keyboard:
            wait_until(self.screen.keyboard_grabbed, timeout, "the menu to take the keys")

    def menu_command(self, *keys, timeout=5.0):
        """Opens the menu and chooses with the keyboard; Right opens the submenu."""
        self.open_menu(timeout)
        for key in keys:
            before = len(self.others())
            self.screen.key(key)
            if key == "Right":
                wait_until(lambda: len(self.others()) > before, timeout, "the submenu")
            time.sleep(0.05)

    def prompt(self, caption):
        """The open prompt window with this caption, once it has the keyboard focus. The
        window manager hands the focus over after the prompt is mapped, and under Wine
        through WM_TAKE_FOCUS and Wine's answer: keys typed meanwhile are lost."""
        found = []

        def open_():
            found[:] = [w for w in self.others() if self.screen.title(w) == caption]
            return bool(found)
        wait_until(open_, 5, f"the prompt {caption!r}")
        wait_until(lambda: self.screen.focus() == found[0], 5, f"the prompt {caption!r} focused")
        return found[0]

    def prompt_closed(self):
        wait_until(lambda: not self.others(), 5, "the prompt to close")

    def wait_exit(self):
        try:
            return self.proc.wait(BACKEND.exit_timeout)
        except subprocess.TimeoutExpired:
            return None

    def stderr_text(self):
        self._stderr.seek(0)
        return self._stderr.read().decode("utf-8", "replace")

    def stop(self):
        if self.proc.poll() is None:
            self.proc.terminate()
            try:
                self.proc.wait(5)
            except subprocess.TimeoutExpired:
                self.proc.kill()
                self.proc.wait()
        self._stderr.close()

