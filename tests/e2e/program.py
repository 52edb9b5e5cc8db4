"""The program under test as the cases run it: started through its backend's command on a
session, its line and bubble found, waited for until they have settled and are painted,
read back, and stopped."""

import subprocess
import tempfile
import time

from Xlib import X, error

import backends
import child_process
from line_model import BUBBLE_SIZE, LINE_THICKNESS
from polling import eventually, wait_until
from program_dialogs import ProgramDialogs


class Program(ProgramDialogs):
    """The program under test: one line and its bubble."""

    def __init__(self, session, screen, *args, env=None, cwd=None):
        self.session, self.screen = session, screen
        self.args = list(args)
        if not backends.PROGRAM:
            raise RuntimeError("set GUIDELINE_E2E_PROGRAM to the program under test")
        backends.BACKEND.prepare(session.env(), backends.PROGRAM)
        # A pointer left resting where the bubble comes (the last case's click) would show
        # its hint, a window besides the line and the bubble: the bottom-right corner is
        # never under a bubble.
        screen.move_pointer(session.width - 1, session.height - 1)
        self._stdout, self._stderr = tempfile.TemporaryFile(), tempfile.TemporaryFile()
        # A value of None in `env` leaves that variable out.
        merged = dict(session.env(), **backends.BACKEND.env, **(env or {}))
        self.proc = subprocess.Popen(
            self.argv(),
            env={k: v for k, v in merged.items() if v is not None},
            stdout=self._stdout,
            stderr=self._stderr,
            cwd=cwd,  # where a crash would leave its core file
            preexec_fn=child_process.die_with_parent,
        )
        self.line = self.bubble = None

    def argv(self):
        """The command line that starts the program through its backend."""
        return backends.BACKEND.command(backends.PROGRAM) + self.args

    def __enter__(self):
        return self.wait_ready()

    def __exit__(self, *exc):
        self.stop()

    def windows(self, with_off_screen=False):
        """The program's viewable windows, and with_off_screen those that are unmapped
        because they lie wholly off the screen; those of its helper processes (the X11
        program's menu and prompts) count as its own."""
        pids = self._pids()
        return [
            w
            for w in self.screen.client_windows()
            if self.screen.pid_of(w) in pids
            and (self.screen.viewable(w) or with_off_screen and self.screen.off_screen(w))
        ]

    def _pids(self):
        return {self.window_pid, *child_process.children(self.window_pid)}

    @property
    def window_pid(self):
        """The process id that the program's windows carry in _NET_WM_PID."""
        return backends.BACKEND.window_pid(self.proc)

    def managed_windows(self):
        """The program's windows that the window manager manages (_NET_CLIENT_LIST)."""
        return self.screen.managed_windows(self.window_pid)

    def visible_windows(self):
        """The program's viewable windows but an invisible application window, and but one
        that has gone since they were listed (a prompt that closes)."""
        return [w for w in self.windows() if self._application_window(w) is False]

    def _application_window(self, window):
        """Whether `window` is the invisible application window; None once it has gone."""
        if not backends.BACKEND.application_window:
            return False
        # The program's one window that is not override-redirect (its menus and prompts
        # belong to its helper process); 1 x 1, but i3 gives a floating window 75 x 50.
        try:
            managed = not window.get_attributes().override_redirect
        except error.XError:
            return None
        return managed and self.screen.pid_of(window) == self.window_pid

    def wait_ready(self):
        """Waits for the line and the bubble the first tick shows, the line's focus, and
        both windows settled at their places and painted."""
        self.wait_windows(self.focused, "the line, its bubble and the line's focus")
        self._wait_settled()
        return self

    def wait_windows(self, also=lambda: True, what="the line and its bubble"):
        """Waits until the line and the bubble are found (and `also` holds)."""

        def found():
            line = bubble = None
            for w in self.windows(with_off_screen=backends.BACKEND.unmaps_off_screen):
                _, _, width, height = self.screen.rect(w)
                if (width, height) == BUBBLE_SIZE:
                    bubble = w
                elif LINE_THICKNESS in (width, height):
                    line = w
            self.line, self.bubble = line, bubble
            return line is not None and bubble is not None and also()

        # On a fresh machine with every core busy, a session's first line was seen still
        # unmapped after 10 s: the window manager had not answered its map request yet.
        wait_until(
            found,
            30,
            lambda: f"{what}: line {self.line}, bubble {self.bubble}, "
            f"focus {self.screen.describe_focus()}, "
            f"the program's windows {self._describe_windows()}",
        )
        return self

    def _describe_windows(self):
        """Every top-level window of the program with its place and map state, viewable or
        not, for a failure message."""
        pid = self.window_pid
        states = {X.IsUnmapped: "unmapped", X.IsUnviewable: "unviewable", X.IsViewable: "viewable"}
        described = []
        for w in self.screen.client_windows():
            try:
                if self.screen.pid_of(w) == pid:
                    described.append(
                        f"{w.id:#x} {self.screen.rect(w)} "
                        f"{states.get(w.get_attributes().map_state)}"
                    )
            except Exception:  # the window went away meanwhile
                pass
        return described or "none"

    def _wait_settled(self, quiet=0.3, timeout=10.0):
        """The first tick shows the bubble where it was made (the middle of the screen) and
        then moves it, and the line, to their places; the window manager applies the moves
        and the program paints a moment later. Waits until both windows have kept their
        place and their pixels for `quiet` seconds, with a line on screen showing its two
        band rows (columns) and its own colour, as a user sees it once it has started."""

        def look():
            return self.line_rect(), self.bubble_rect(), self._line_pixels(), self._bubble_pixel()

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
        """The three pixels across the middle of the line, when it lies wholly on screen
        and the screen can be read."""
        if not self.screen.reads_pixels():
            return None
        x, y, width, height = self.line_rect()
        if x < 0 or y < 0 or x + width > self.session.width or y + height > self.session.height:
            return None
        if width > height:
            return [row[0] for row in self.screen.pixels(x + width // 2, y, 1, LINE_THICKNESS)]
        return self.screen.pixels(x, y + height // 2, LINE_THICKNESS, 1)[0]

    @staticmethod
    def _painted(line_pixels):
        if line_pixels is None:
            return True
        band, _, colour = line_pixels
        return line_pixels[1] == band != colour

    def _bubble_pixel(self):
        """A pixel inside the bubble's ellipse, when that lies on screen and the screen can
        be read."""
        if not self.screen.reads_pixels():
            return None
        x, y, width, height = self.bubble_rect()
        px, py = x + width // 2, y + height // 2
        if not (0 <= px < self.session.width and 0 <= py < self.session.height):
            return None
        return self.screen.pixel(px, py)

    def line_shows(self):
        """True when the line, wholly on screen, shows its band rows (columns) and its
        colour on screen: nothing covers it there."""
        self.screen.require_pixels()
        pixels = self._line_pixels()
        return pixels is not None and self._painted(pixels)

    def bubble_centre_pixel(self):
        self.screen.require_pixels()
        return self._bubble_pixel()

    def line_rect(self):
        return self.screen.rect(self.line)

    def application(self):
        """The window that carries the taskbar entry and takes the window manager's focus:
        the application window where the backend has one, else the line."""
        if not backends.BACKEND.application_window:
            return self.line
        found = [w for w in self.windows() if self._application_window(w)]
        return found[0] if found else None

    def focused(self):
        """The line has the keyboard: the X focus is on it or on its application window."""
        focus = self.screen.focus()
        if focus == self.line:
            return True
        application = self.application() if backends.BACKEND.application_window else None
        return application is not None and focus == application

    def takes_keys(self):
        """The X focus is on a window whose keys reach the line: the line or its
        application window (`focused`), or under Wine the bubble."""
        if self.focused():
            return True
        return backends.BACKEND.bubble_focus_keys_the_line and self.screen.focus() == self.bubble

    def bubble_rect(self):
        return self.screen.rect(self.bubble)

    def line_at(self, expected):
        """The line's root position once it is `expected` (or whatever it is after 3 s)."""
        return eventually(lambda: self.line_rect()[:2], expected)

    def bubble_at(self, expected):
        return eventually(lambda: self.bubble_rect()[:2], expected)

    def wait_exit(self):
        try:
            return self.proc.wait(backends.BACKEND.exit_timeout)
        except subprocess.TimeoutExpired:
            return None

    def stderr_text(self):
        self._stderr.seek(0)
        return self._stderr.read().decode("utf-8", "replace")

    def stdout_text(self):
        self._stdout.seek(0)
        return self._stdout.read().decode("utf-8", "replace")

    def stop(self):
        child_process.stop(self.proc)
        self._stdout.close()
        self._stderr.close()
