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

from Xlib import X, XK, Xatom, display, error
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
    # An open menu grabs the keyboard (guideline-dialogs' Qt popups do), so a test can tell
    # when the menu is ready for its keys; a slow program (valgrind) may map it well before
    # that.
    menus_grab_keyboard: bool = False
    # The X input focus shows which window takes the keys. Under Wine it can stay on the
    # bubble while the keys reach the line, so there it proves nothing.
    x_focus_shows_key_target: bool = True
    # The line and the bubble are unmanaged, and a managed, invisible 1 x 1 application
    # window carries the taskbar entry and the window manager's focus, which it hands on
    # to the line (the Linux program); otherwise the line itself is managed (Wine).
    application_window: bool = False
    # The bubble's translucency is in its own ARGB pixels (a compositor blends them), not
    # in _NET_WM_WINDOW_OPACITY.
    bubble_alpha: bool = False
    # The system colours come from the X resources Guideline.infoBackground,
    # Guideline.windowText and Guideline.buttonFace where they are set.
    xresource_colours: bool = False


BACKENDS = {
    "x11": Backend(
        command=lambda program: [program],
        menus_grab_keyboard=True,
        application_window=True,
        bubble_alpha=True,
        xresource_colours=True,
    ),
    "wine": Backend(
        command=wine_runner.command,
        env=wine_runner.PREFIX.env(),
        prepare=wine_runner.PREFIX.prepare,
        exit_timeout=15.0,
        unmaps_off_screen=True,
        window_manager_drags=True,
        x_focus_shows_key_target=False,
    ),
}

HERE = os.path.dirname(os.path.abspath(__file__))


def _fluxbox(session):
    """fluxbox without a wallpaper: Debian's default style has one, which fluxbox sets with
    fbsetbg; on Xvfb that fails and pops up an xmessage box that takes the focus. That
    happens at the first start in a home without ~/.fluxbox (a fresh machine, CI), a moment
    after fluxbox is up, so it raced the first suite's line for the focus. The overlay that
    an rc file names (-rc) did not prevent it; ~/.fluxbox/overlay does, so fluxbox runs with
    a home of the session's own that holds one."""
    home = os.path.join(session._runtime_dir(), "fluxbox-home")
    os.makedirs(os.path.join(home, ".fluxbox"), exist_ok=True)
    with open(os.path.join(home, ".fluxbox", "overlay"), "w") as f:
        f.write("background: none\n")
    return ["env", f"HOME={home}", "fluxbox", "-no-slit", "-no-toolbar"]


@dataclass
class WindowManager:
    """One window manager a session can run."""

    command: object  # its argv, or a function of the Session that gives one
    env: dict = field(default_factory=dict)
    # It keeps its settings (xfconf) or its shortcuts (kglobalaccel) behind a session bus.
    bus: bool = False
    # A key (name, *modifiers) that it grabs on the root once its own shortcuts work.
    ready_key: tuple = ()
    # Its stock shortcuts for what a user does to a window: an action of
    # test_window_manager_table.SHORTCUT_ACTIONS -> (key, *modifiers).
    shortcuts: dict = field(default_factory=dict)
    # It answers _NET_REQUEST_FRAME_EXTENTS (Screen.window_manager_sync): fluxbox lists it
    # as supported and never answers, kwin does not list it.
    answers_frame_extents: bool = True


ALT, SUPER, CTRL = "Alt_L", "Super_L", "Control_L"
# Where the GNOME-derived managers keep their stock bindings (the schemas' defaults).
_METACITY_KEYS = {
    "maximise": ("F10", ALT),
    "maximise-super": ("Up", SUPER),
    "tile-left": ("Left", SUPER),
    "tile-right": ("Right", SUPER),
    "move": ("F7", ALT),
    "resize": ("F8", ALT),
    "minimise": ("h", SUPER),
    "workspace": ("Right", CTRL, ALT),
    "switch": ("Tab", ALT),
}

# The EWMH window managers a session can run; openbox is the usual one, with no key
# bindings (which would swallow the line's keys). The others run as they come, with their
# stock shortcuts: their settings and caches go to the session's own HOME, so no user's
# configuration is read. mutter and kwin composite with OpenGL, which Xvfb has only in
# software.
WINDOW_MANAGERS = {
    "openbox": WindowManager(["openbox", "--config-file", os.path.join(HERE, "openbox-rc.xml")]),
    "fluxbox": WindowManager(_fluxbox, answers_frame_extents=False),
    "icewm": WindowManager(["icewm", "--config", os.path.join(HERE, "icewm-preferences")]),
    # openbox with the distribution's rc.xml: no maximise, tile, move or resize keys.
    "openbox-stock": WindowManager(
        ["openbox", "--config-file", "/etc/xdg/openbox/rc.xml"],
        ready_key=("Tab", ALT),
        shortcuts={
            "lower": ("Escape", ALT),
            "workspace": ("Right", CTRL, ALT),
            "switch": ("Tab", ALT),
        },
    ),
    # xfwm4 reads its settings through xfconfd, which it reaches on the session bus; without
    # one it exits ("Xfconf could not be initialized").
    "xfwm4": WindowManager(
        ["xfwm4", "--replace"],
        bus=True,
        ready_key=("Tab", ALT),
        shortcuts={
            "maximise": ("F10", ALT),
            "fullscreen": ("F11", ALT),
            "tile-left": ("KP_Left", SUPER),
            "tile-right": ("KP_Right", SUPER),
            "move": ("F7", ALT),
            "resize": ("F8", ALT),
            "minimise": ("F9", ALT),
            "workspace": ("Right", CTRL, ALT),
            "switch": ("Tab", ALT),
        },
    ),
    # marco aborts without the org.mate.peripherals-mouse schema
    # (mate-settings-daemon-common).
    "marco": WindowManager(
        ["marco", "--replace", "--sm-disable"],
        ready_key=("Tab", ALT),
        shortcuts={
            "maximise": ("F10", ALT),
            "move": ("F7", ALT),
            "resize": ("F8", ALT),
            "minimise": ("F9", ALT),
            "workspace": ("Right", CTRL, ALT),
            "switch": ("Tab", ALT),
        },
    ),
    "metacity": WindowManager(
        ["metacity", "--replace", "--sm-disable"], ready_key=("Tab", ALT), shortcuts=_METACITY_KEYS
    ),
    "mutter": WindowManager(
        ["mutter", "--x11", "--replace", "--sm-disable"],
        env={"LIBGL_ALWAYS_SOFTWARE": "1"},
        ready_key=("Tab", ALT),
        shortcuts=_METACITY_KEYS,
    ),
    # kwin's shortcuts live in kglobalaccel, which the bus starts for it. Its stock
    # bindings switch workspaces with none (Meta+Ctrl+arrows are only defaults not bound).
    "kwin": WindowManager(
        ["kwin_x11", "--replace"],
        env={"LIBGL_ALWAYS_SOFTWARE": "1"},
        bus=True,
        ready_key=("Tab", ALT),
        shortcuts={
            "maximise": ("Prior", SUPER),
            "tile-left": ("Left", SUPER),
            "tile-right": ("Right", SUPER),
            "tile-top": ("Up", SUPER),
            "minimise": ("Next", SUPER),
            "switch": ("Tab", ALT),
        },
    ),
}
PANEL_HEIGHT = 30  # tests/e2e/tint2rc: a panel along the bottom that reserves 30 px
BACKEND = BACKENDS[os.environ.get("GUIDELINE_E2E_BACKEND", "x11")]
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


def steady(probe, quiet=0.3, timeout=5.0):
    """Polls `probe` until it has returned the same value for `quiet` seconds (the program
    has stopped changing it) and returns that; fails after `timeout` seconds."""
    deadline = time.monotonic() + timeout
    last, since = probe(), time.monotonic()
    while time.monotonic() - since < quiet:
        if time.monotonic() > deadline:
            raise AssertionError(f"timed out waiting for a steady value: still changing, {last}")
        time.sleep(0.02)
        value = probe()
        if value != last:
            last, since = value, time.monotonic()
    return last


def case_per_entry(module_globals, cases, names, attribute):
    """One TestCase class in the calling module per name in `names` (a manager, a
    compositor), called Under<Name>, running the mixin `cases` with `attribute` set to the
    name: one table of cases, run once per entry."""
    for name in names:
        title = "Under" + "".join(part.capitalize() for part in name.split("-"))
        module_globals[title] = type(title, (cases, unittest.TestCase), {attribute: name})


def wait_until(condition, timeout=5.0, what="condition"):
    """Polls `condition` until it is true; fails after `timeout` seconds, naming `what` (a
    text, or a function that describes the state at that moment)."""
    deadline = time.monotonic() + timeout
    while not condition():
        if time.monotonic() > deadline:
            raise AssertionError(f"timed out waiting for {what() if callable(what) else what}")
        time.sleep(0.02)


class Session:
    """Xvfb + openbox (+ xcompmgr) on one display, for one suite."""

    def __init__(self, width, height, window_manager="openbox", panel=False):
        self.width, self.height = width, height
        self.window_manager = window_manager  # a key of WINDOW_MANAGERS, or None
        self.panel = panel  # tint2 along the bottom, reserving PANEL_HEIGHT pixels
        self.number = None  # the free display number the server chose, once started
        self.name = None
        self._procs = []
        self._compositor = None
        self._runtime = None
        self._bus = None  # the session bus's address, when the manager wants one
        self.manager_proc = None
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
        self._switch_keyboard_to_xtest()
        if self.window_manager is None:
            return self
        manager = WINDOW_MANAGERS[self.window_manager]
        if manager.bus:
            self._start_bus()
        command = manager.command
        self.manager_proc = self._spawn(
            command(self) if callable(command) else command, self.desktop_env(manager.env)
        )
        screen = Screen(self)
        root = self.x.screen().root
        check = self.x.intern_atom("_NET_SUPPORTING_WM_CHECK")
        wait_until(
            lambda: root.get_full_property(check, Xatom.WINDOW) is not None, 20, self.window_manager
        )
        if manager.ready_key:
            wait_until(
                lambda: screen.key_grabbed(*manager.ready_key),
                20,
                f"{self.window_manager}'s shortcuts",
            )
        # openbox sets the check before its event loop runs, and ignores a window mapped
        # in between; its first answer to a request shows that the loop runs.
        screen.window_manager_sync(20)
        if self.panel:
            self._spawn(["tint2", "-c", os.path.join(HERE, "tint2rc")], self.desktop_env())
            wait_until(
                lambda: screen.work_area() == (0, 0, self.width, self.height - PANEL_HEIGHT),
                20,
                "the panel's strut in the work area",
            )
        return self

    def _switch_keyboard_to_xtest(self):
        """The first key that XTest sends to a fresh server switches the server's keyboard
        over to XTest's own device, and every client then gets MappingNotify: the
        keyboard has changed. A window manager drops and grabs again each of its keys
        then, and a shortcut pressed meanwhile finds no grab: under kwin, the Alt of a
        session's first Alt+Tab brought the MappingNotify, kglobalaccel ungrabbed its keys,
        and the Tab went to the focused window. One key before any other client is there
        makes the switch: the server makes it while it handles that key, so the
        MappingNotify is in our queue once the server has answered us."""
        keycode = self.x.keysym_to_keycode(XK.string_to_keysym("Shift_L"))
        xtest.fake_input(self.x, X.KeyPress, keycode)
        xtest.fake_input(self.x, X.KeyRelease, keycode)
        self.x.sync()
        types = [self.x.next_event().type for _ in range(self.x.pending_events())]
        if X.MappingNotify not in types:
            raise AssertionError(f"no MappingNotify after the session's first key: {types}")

    def desktop_env(self, extra=None):
        """The environment of the desktop's own programs (manager, panel): a HOME of the
        session's, so that no user's settings are read, the session bus if there is one,
        and no accessibility bus (GTK would start one that outlives the session)."""
        home = os.path.join(self._runtime_dir(), "home")
        env = dict(
            self.env(),
            HOME=home,
            XDG_CONFIG_HOME=os.path.join(home, ".config"),
            XDG_CACHE_HOME=os.path.join(home, ".cache"),
            XDG_DATA_HOME=os.path.join(home, ".local", "share"),
            XDG_STATE_HOME=os.path.join(home, ".local", "state"),
            NO_AT_BRIDGE="1",
            GTK_A11Y="none",
            **(extra or {}),
        )
        env.pop("DBUS_SESSION_BUS_ADDRESS", None)
        if self._bus:
            env["DBUS_SESSION_BUS_ADDRESS"] = self._bus
        return env

    def _start_bus(self):
        """A session bus of the session's own, stopped with it by its process id."""
        proc = subprocess.Popen(
            ["dbus-daemon", "--session", "--nofork", "--print-address=1"],
            env=self.desktop_env(),
            stdout=subprocess.PIPE,
            stderr=subprocess.DEVNULL,
            preexec_fn=_die_with_parent,
        )
        self._procs.append(proc)
        self._bus = proc.stdout.readline().decode().strip()
        proc.stdout.close()
        if not self._bus:
            raise RuntimeError("dbus-daemon did not start")

    @property
    def server_pid(self):
        return self._procs[0].pid

    def server_command(self, displayfd):
        """The X server's argv, which writes its display number to `displayfd` once it
        accepts connections; a suite that needs another server overrides it."""
        return [
            "Xvfb",
            "-displayfd",
            str(displayfd),
            "-screen",
            "0",
            f"{self.width}x{self.height}x24",
            "-nolisten",
            "tcp",
            "-br",
            "-noreset",
        ]

    def _start_server(self):
        """Starts the X server on a display number that it finds free itself, so that
        suites run beside each other and beside other X servers on the machine."""
        read_end, write_end = os.pipe()
        try:
            proc = subprocess.Popen(
                self.server_command(write_end),
                env=dict(os.environ),
                stdout=subprocess.DEVNULL,
                stderr=subprocess.DEVNULL,
                pass_fds=(write_end,),
                preexec_fn=_die_with_parent,
            )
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
        """Starts xcompmgr and waits until it owns the compositing manager selection; what
        it paints comes a moment later (wait for the pixels)."""
        self._compositor = self._spawn(["xcompmgr"])
        wait_until(self._compositing, 5, "xcompmgr to take _NET_WM_CM_S0")

    def stop_compositor(self):
        self._stop(self._compositor)
        self._compositor = None
        # The server drops the selection, and the redirection with it, when xcompmgr's
        # connection closes.
        wait_until(lambda: not self._compositing(), 5, "xcompmgr to let go of _NET_WM_CM_S0")

    def _compositing(self):
        selection = self.x.intern_atom(f"_NET_WM_CM_S{self.x.get_default_screen()}")
        return self.x.get_selection_owner(selection) != X.NONE

    def stop(self):
        if self.x is not None:
            self.x.close()
            self.x = None
        for proc in reversed(self._procs):
            self._stop(proc)
        self._procs.clear()
        self._bus = None
        if self._runtime is not None:
            self._runtime.cleanup()
            self._runtime = None

    def env(self):
        env = dict(os.environ, DISPLAY=self.name)
        if self.name is None:  # a compositor that starts its X server itself, not yet up
            del env["DISPLAY"]
        # weston and guideline-dialogs (Qt) want a private (0700) runtime directory.
        env.setdefault("XDG_RUNTIME_DIR", self._runtime_dir())
        return env

    def _runtime_dir(self):
        if self._runtime is None:
            self._runtime = tempfile.TemporaryDirectory(prefix=f"xdg-runtime-{self.number}-")
            os.chmod(self._runtime.name, 0o700)
        return self._runtime.name

    def _spawn(self, argv, env=None):
        proc = subprocess.Popen(
            argv,
            env=env or self.env(),
            stdout=subprocess.DEVNULL,
            stderr=subprocess.DEVNULL,
            preexec_fn=_die_with_parent,
        )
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
        self._never_mapped = None  # the window that keyboard_grabbed asks for the keyboard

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
            return [
                c for child in window.query_tree().children for c in managed_in(child, depth - 1)
            ]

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
        return (
            x >= self.session.width or y >= self.session.height or x + width <= 0 or y + height <= 0
        )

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
        return [
            w.id
            for w in windows
            if self.pid_of(w) == pid and "_NET_WM_STATE_SKIP_TASKBAR" not in self.states(w)
        ]

    def focus(self):
        return self.x.get_input_focus().focus

    def describe_focus(self):
        """Who holds the focus, for a failure message."""
        focus = self.focus()
        if not hasattr(focus, "id"):
            return {X.PointerRoot: "PointerRoot", X.NONE: "None"}.get(focus, str(focus))
        try:
            name = focus.get_wm_name() or self.title(focus)
            return f"{focus.id:#x} {name!r} pid {self.pid_of(focus)}"
        except Exception:  # the window went away meanwhile
            return f"{focus.id:#x} (gone)"

    def keyboard_grabbed(self):
        """True while another client holds the keyboard. The probe never takes it: it asks
        for the keyboard on a window of ours that is never mapped, which the server
        answers with AlreadyGrabbed while another client holds the keyboard and with
        GrabNotViewable otherwise. A real grab of ours, however short, made a manager's
        own grab fail: kwin's Alt+Tab got AlreadyGrabbed while ours was held (and a grab
        with a timestamp from before ours gets GrabInvalidTime after it), and then kwin
        did nothing."""
        if self._never_mapped is None:
            self._never_mapped = self.root.create_window(
                0, 0, 1, 1, 0, 0, X.InputOnly, X.CopyFromParent
            )
        status = self._never_mapped.grab_keyboard(
            False, X.GrabModeAsync, X.GrabModeAsync, X.CurrentTime
        )
        if status == X.GrabSuccess:  # no server does this; give it back at once
            self.x.ungrab_keyboard(X.CurrentTime)
            self.x.sync()
            raise AssertionError("the keyboard probe took the keyboard")
        return status == X.AlreadyGrabbed

    def key_grabbed(self, name, *modifiers):
        """True when another client (a window manager's shortcut) has grabbed this key with
        exactly these modifiers on the root, with a core grab or an XInput 2 one (mutter):
        our own grab of it then fails."""
        from Xlib.ext import xinput

        masks = {
            "Shift_L": X.ShiftMask,
            "Control_L": X.ControlMask,
            "Alt_L": X.Mod1Mask,
            "Super_L": X.Mod4Mask,
        }
        mask = 0
        for m in modifiers:
            mask |= masks[m]
        keycode = self._keycode(name)
        caught = error.CatchError(error.BadAccess)
        self.root.grab_key(keycode, mask, False, X.GrabModeAsync, X.GrabModeAsync, onerror=caught)
        self.x.sync()
        if caught.get_error() is not None:
            return True
        self.root.ungrab_key(keycode, mask)
        failed = self.root.xinput_grab_keycode(
            xinput.AllMasterDevices,
            X.CurrentTime,
            keycode,
            xinput.GrabModeAsync,
            xinput.GrabModeAsync,
            False,
            xinput.KeyPressMask,
            [mask],
        ).modifiers
        if not failed:
            self.root.xinput_ungrab_keycode(xinput.AllMasterDevices, keycode, [mask])
        self.x.sync()
        return bool(failed)

    def work_area(self):
        """The current desktop's work area (x, y, width, height), or None."""
        prop = self.root.get_full_property(self.atom("_NET_WORKAREA"), Xatom.CARDINAL)
        if prop is None or len(prop.value) < 4:
            return None
        desktop = self.cardinal(self.root, "_NET_CURRENT_DESKTOP") or 0
        values = list(prop.value)
        return (
            tuple(values[4 * desktop : 4 * desktop + 4])
            if len(values) >= 4 * desktop + 4
            else tuple(values[:4])
        )

    def managed_windows(self, pid):
        """The windows of process `pid` that the window manager manages (_NET_CLIENT_LIST)."""
        listed = self.root.get_full_property(self.atom("_NET_CLIENT_LIST"), Xatom.WINDOW)
        windows = [
            self.x.create_resource_object("window", w) for w in (listed.value if listed else [])
        ]
        return [w for w in windows if self.pid_of(w) == pid]

    def managed_windows_of_class(self, wm_class):
        """The managed windows whose WM_CLASS class is `wm_class` (clients without
        _NET_WM_PID, such as the X toolkit's)."""
        listed = self.root.get_full_property(self.atom("_NET_CLIENT_LIST"), Xatom.WINDOW)
        windows = [
            self.x.create_resource_object("window", w) for w in (listed.value if listed else [])
        ]
        return [w for w in windows if (self.wm_class(w) or (None, None))[1] == wm_class]

    def wm_class(self, window):
        try:
            return window.get_wm_class()
        except Exception:  # the window went away meanwhile
            return None

    def window_manager_sync(self, timeout=5.0, required=True):
        """Returns once the window manager has handled every request and key sent before,
        where it answers a _NET_REQUEST_FRAME_EXTENTS for a new window of ours (in order);
        False where it does not (kwin), and the caller waits for a quiet state instead, or
        when it has not answered in time and the answer is not `required`."""
        manager = WINDOW_MANAGERS.get(self.session.window_manager)
        supported = self.root.get_full_property(self.atom("_NET_SUPPORTED"), Xatom.ATOM)
        if (
            manager is None
            or not manager.answers_frame_extents
            or supported is None
            or self.atom("_NET_REQUEST_FRAME_EXTENTS") not in supported.value
        ):
            return False
        extents = self.atom("_NET_FRAME_EXTENTS")
        deadline = time.monotonic() + timeout
        while True:  # a manager still starting drops requests: ask again
            window = self.root.create_window(0, 0, 1, 1, 0, X.CopyFromParent)
            try:
                self.client_message_to_root(window, "_NET_REQUEST_FRAME_EXTENTS", [])
                answered = eventually(
                    lambda: window.get_full_property(extents, Xatom.CARDINAL) is not None, True, 0.5
                )
            finally:
                window.destroy()
                self.x.sync()
            if answered:
                return True
            if time.monotonic() > deadline:
                if not required:
                    return False
                raise AssertionError("timed out waiting for the window manager's answer")

    def shape_rectangles(self, window):
        return window.shape_get_rectangles(shape.SK.Bounding).rectangles

    # ---- pixels ----
    def pixels(self, x, y, width, height):
        """Rows of (r, g, b) read back from the screen."""
        image = self.root.get_image(x, y, width, height, X.ZPixmap, 0xFFFFFFFF)
        data = image.data
        return [
            [
                (
                    data[(row * width + col) * 4 + 2],
                    data[(row * width + col) * 4 + 1],
                    data[(row * width + col) * 4],
                )
                for col in range(width)
            ]
            for row in range(height)
        ]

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
        window = self.root.create_window(
            0,
            0,
            self.session.width,
            self.session.height,
            0,
            screen.root_depth,
            X.InputOutput,
            X.CopyFromParent,
            background_pixel=pixel,
        )
        window.set_wm_name("ordinary")
        window.map()
        self.x.sync()
        wait_until(lambda: self.viewable(window), 5, "the ordinary window")
        return window

    def client_message_to_root(self, window, type_name, data):
        from Xlib.protocol import event

        message = event.ClientMessage(
            window=window, client_type=self.atom(type_name), data=(32, (data + [0] * 5)[:5])
        )
        self.root.send_event(
            message, event_mask=X.SubstructureRedirectMask | X.SubstructureNotifyMask
        )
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
        self._stdout, self._stderr = tempfile.TemporaryFile(), tempfile.TemporaryFile()
        # A value of None in `env` leaves that variable out.
        merged = dict(session.env(), **BACKEND.env, **(env or {}))
        self.proc = subprocess.Popen(
            BACKEND.command(PROGRAM) + self.args,
            env={k: v for k, v in merged.items() if v is not None},
            stdout=self._stdout,
            stderr=self._stderr,
            preexec_fn=_die_with_parent,
        )
        self.line = self.bubble = None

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
        pid = BACKEND.window_pid(self.proc)
        try:
            with open(f"/proc/{pid}/task/{pid}/children") as f:
                return {pid, *(int(child) for child in f.read().split())}
        except OSError:  # it has ended
            return {pid}

    def visible_windows(self):
        """The program's viewable windows but an invisible application window, and but one
        that has gone since they were listed (a prompt that closes)."""
        return [w for w in self.windows() if self._application_window(w) is False]

    def _application_window(self, window):
        """Whether `window` is the invisible application window; None once it has gone."""
        if not BACKEND.application_window:
            return False
        try:
            return self.screen.rect(window)[2:] == (1, 1)
        except error.XError:
            return None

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
            for w in self.windows(with_off_screen=BACKEND.unmaps_off_screen):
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
        pid = BACKEND.window_pid(self.proc)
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

    def line_shows(self):
        """True when the line, wholly on screen, shows its band rows (columns) and its
        colour on screen: nothing covers it there."""
        pixels = self._line_pixels()
        return pixels is not None and self._painted(pixels)

    def bubble_centre_pixel(self):
        return self._bubble_pixel()

    def line_rect(self):
        return self.screen.rect(self.line)

    def application(self):
        """The window that carries the taskbar entry and takes the window manager's focus:
        the application window where the backend has one, else the line."""
        if not BACKEND.application_window:
            return self.line
        found = [w for w in self.windows() if self._application_window(w)]
        return found[0] if found else None

    def focused(self):
        """The line has the keyboard: the X focus is on it or on its application window."""
        focus = self.screen.focus()
        if focus == self.line:
            return True
        application = self.application() if BACKEND.application_window else None
        return application is not None and focus == application

    def bubble_rect(self):
        return self.screen.rect(self.bubble)

    def line_at(self, expected):
        """The line's root position once it is `expected` (or whatever it is after 3 s)."""
        return eventually(lambda: self.line_rect()[:2], expected)

    def bubble_at(self, expected):
        return eventually(lambda: self.bubble_rect()[:2], expected)

    def others(self):
        """Viewable windows of the program besides the line and the bubble (menus, prompts);
        an invisible 1 x 1 application window is neither."""
        return [w for w in self.visible_windows() if w not in (self.line, self.bubble)]

    def open_menu(self, timeout=5.0):
        """A right click on the middle of the bubble; waits for the menu (longer under
        valgrind, where the first menu takes seconds to build)."""
        x, y, w, h = self.bubble_rect()
        self.screen.click(x + w // 2, y + h // 2, 3)
        wait_until(lambda: len(self.others()) >= 1, timeout, "the menu")
        if BACKEND.menus_grab_keyboard:
            wait_until(self.screen.keyboard_grabbed, timeout, "the menu to take the keys")

    def menu_command(self, *keys, timeout=5.0):
        """Opens the menu and chooses with the keyboard; Right opens the submenu. Returns
        once the menu has closed, where its grab shows that: the program has taken every
        key, and the next click goes to the window under the pointer, not to the menu."""
        self.open_menu(timeout)
        for key in keys:
            before = len(self.others())
            self.screen.key(key)
            if key == "Right":
                wait_until(lambda: len(self.others()) > before, timeout, "the submenu")
            elif not BACKEND.menus_grab_keyboard:
                # Keys reach a menu that grabs the keyboard in order. Wine's menus grab
                # nothing and show no sign of having taken a key, so a short pause between
                # keys stays there (the Wine suite's own focus work is apart).
                time.sleep(0.05)
        if BACKEND.menus_grab_keyboard:
            wait_until(lambda: not self.screen.keyboard_grabbed(), timeout, "the menu to close")

    def prompt(self, caption, timeout=5.0):
        """The open prompt window with this caption, once it holds the keyboard focus, so
        that what is typed next goes into its field."""
        found = []

        def open_():
            found[:] = [w for w in self.others() if self.screen.title(w) == caption]
            return bool(found)

        wait_until(open_, timeout, f"the prompt {caption!r}")
        wait_until(
            lambda: self.screen.focus() == found[0],
            timeout,
            lambda: f"the prompt {caption!r} to take the focus; it is on "
            f"{self.screen.describe_focus()}",
        )
        return found[0]

    def prompt_closed(self, timeout=5.0):
        """Waits until the prompt has gone and (where the X focus shows it) the line holds
        the keyboard focus again (`focused`), so that the next key goes to the line."""
        wait_until(lambda: not self.others(), timeout, "the prompt to close")
        if not BACKEND.x_focus_shows_key_target:
            return
        wait_until(
            self.focused,
            timeout,
            lambda: "the line to take the focus back after the prompt; it is on "
            f"{self.screen.describe_focus()}",
        )

    def wait_exit(self):
        try:
            return self.proc.wait(BACKEND.exit_timeout)
        except subprocess.TimeoutExpired:
            return None

    def stderr_text(self):
        self._stderr.seek(0)
        return self._stderr.read().decode("utf-8", "replace")

    def stdout_text(self):
        self._stdout.seek(0)
        return self._stdout.read().decode("utf-8", "replace")

    def stop(self):
        if self.proc.poll() is None:
            self.proc.terminate()
            try:
                self.proc.wait(5)
            except subprocess.TimeoutExpired:
                self.proc.kill()
                self.proc.wait()
        self._stdout.close()
        self._stderr.close()
