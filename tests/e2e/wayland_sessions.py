"""Wayland desktops as the sessions of the table's rows that run the program through
XWayland: sway (wlroots) on its headless backend with the pixman renderer, mutter
--wayland --headless, kwin_wayland --virtual and weston's headless backend, each with
its own Xwayland.

Each compositor starts its X server itself, on the first display number it finds free
(wlroots tries 0 to 32, mutter 0 to 50, kwin and weston their own ranges), and says which:
a command that the compositor runs once its X server is up writes DISPLAY (and
WAYLAND_DISPLAY, XAUTHORITY where there is one) to a file; weston writes it in its log.
The session then connects as to any X server; what XTest sends reaches the X clients
without passing through the compositor. Under sway, CompositorInput plugs a pointer and a
keyboard into the compositor's own seat (wayland_input), whose input passes through it as
a user's does.
"""

import glob
import json
import os
import pwd
import re
import shutil
import subprocess
import tempfile

import child_process
from polling import wait_until
from window_managers import SUPER, WINDOW_MANAGERS, WindowManager
from x_session import Session

# The program under test and its helper must not take the compositor for their display:
# they run on its X server, as X clients.
NOT_ON_WAYLAND = {"WAYLAND_DISPLAY": None, "WAYLAND_SOCKET": None}


class CompositorSession(Session):
    """A session whose X server is the compositor's Xwayland, which holds no picture of
    the screen: the pixels come from the compositor (screenshot), or cannot be read
    (unreadable_screen says why)."""

    unreadable_screen = None
    seat_input = None  # the compositor's own pointer and keyboard, where it takes them

    def __init__(self, width, height, manager, scale=1):
        super().__init__(width, height, window_manager=manager, env=dict(NOT_ON_WAYLAND))
        self.scale = scale
        self.wayland_dir = None  # the compositor's XDG_RUNTIME_DIR, with its socket
        self.wayland_display = None

    def start(self):
        self.manager_proc = self._start_compositor()
        self.x = self._connect()
        self._switch_keyboard_to_xtest()
        return self

    def _start_compositor(self):
        raise NotImplementedError

    def compositor_env(self, folder, extra=None):
        """A clean environment for the compositor: its own runtime folder and home, no
        display of another session, software rendering."""
        env = {
            "PATH": os.environ.get("PATH", "/usr/bin:/bin"),
            "HOME": folder,
            "XDG_RUNTIME_DIR": folder,
            "XDG_CONFIG_HOME": os.path.join(folder, ".config"),
            "XDG_CACHE_HOME": os.path.join(folder, ".cache"),
            "XDG_DATA_HOME": os.path.join(folder, ".local", "share"),
            "LIBGL_ALWAYS_SOFTWARE": "1",
            "NO_AT_BRIDGE": "1",
        }
        if self._bus:
            env["DBUS_SESSION_BUS_ADDRESS"] = self._bus
        return dict(env, **(extra or {}))

    def _own_folder(self, name):
        """A folder of the compositor's own (its runtime folder and home), 0700."""
        return tempfile.mkdtemp(prefix=f"{name}-", dir=self._runtime_dir())

    def _wait_told(self, proc, told, what, timeout=20):
        """Waits for the file that the compositor's start-up command writes: its X display,
        then whatever else it printed there; returns those."""
        found = []

        def told_us():
            if proc.poll() is not None:
                raise AssertionError(f"{what} ended at start-up")
            try:
                with open(told) as f:
                    found[:] = f.read().split()
            except FileNotFoundError:
                return False
            return bool(found)

        wait_until(
            told_us,
            timeout,
            lambda: f"{what}'s X display; the X display numbers taken: {taken_displays()} "
            "(wlroots tries 0 to 32 only, mutter 0 to 50)",
        )
        self.name, self.number = found[0], int(found[0].lstrip(":"))
        return found[1:]

    @staticmethod
    def announcing(told):
        """A shell command that writes DISPLAY, WAYLAND_DISPLAY and XAUTHORITY to `told` in
        one step, once the compositor runs it."""
        return f'echo "$DISPLAY $WAYLAND_DISPLAY $XAUTHORITY" > {told}.new && mv {told}.new {told}'


def taken_displays():
    """The X display numbers that servers listen on (abstract sockets and socket files)."""
    with open("/proc/net/unix") as f:
        names = re.findall(r"@/tmp/\.X11-unix/X(\d+)", f.read())
    if os.path.isdir("/tmp/.X11-unix"):
        names += [n[1:] for n in os.listdir("/tmp/.X11-unix") if re.fullmatch(r"X\d+", n)]
    return sorted({int(n) for n in names})


def _unprivileged_user():
    """sway refuses to run as root; run as root, the tests run it as nobody."""
    if os.geteuid() != 0:
        return None
    return pwd.getpwnam("nobody")


# What the session leaves out of the distribution's sway configuration: the lines that
# would reach the user's systemd and D-Bus sessions, and the wallpaper, whose picture
# (sway-backgrounds) is not installed: sway would say so in a bar over the screen's top.
LEFT_OUT_OF_SWAY_CONFIG = ("include /etc/sway/config.d/", "output * bg ")


class SwaySession(CompositorSession):
    """sway with the distribution's configuration (its key bindings and its bar) but what
    LEFT_OUT_OF_SWAY_CONFIG names, on one headless output of the session's size."""

    def _start_compositor(self):
        user = _unprivileged_user()
        folder = self._own_folder("sway")
        if user is not None:
            # A runtime folder that nobody can write; root reaches its sockets all the same.
            os.chmod(self._runtime_dir(), 0o711)
            os.chown(folder, user.pw_uid, user.pw_gid)
        told = os.path.join(folder, "told")
        with open("/etc/sway/config") as f:
            stock = [line for line in f if not line.startswith(LEFT_OUT_OF_SWAY_CONFIG)]
        me = pwd.getpwuid(os.geteuid()).pw_name
        config = os.path.join(folder, "config")
        with open(config, "w") as f:
            f.writelines(stock)
            f.write(
                "xwayland force\n"
                f"output HEADLESS-1 resolution {self.width * self.scale:.0f}x"
                f"{self.height * self.scale:.0f} position 0 0 scale {self.scale}\n"
                # Xwayland lets in the user that runs it; the tests' user too.
                f"exec sh -c 'xhost +si:localuser:{me} >/dev/null; {self.announcing(told)}'\n"
            )
        env = self.compositor_env(
            folder,
            {"WLR_BACKENDS": "headless", "WLR_RENDERER": "pixman", "WLR_LIBINPUT_NO_DEVICES": "1"},
        )
        argv = ["sway", "-c", config]
        if user is not None:
            # setpriv's own death signal: the kernel clears ours when the user changes.
            argv = [
                "setpriv",
                f"--reuid={user.pw_uid}",
                f"--regid={user.pw_gid}",
                "--clear-groups",
                "--pdeathsig=TERM",
                *argv,
            ]
        proc = self._spawn(argv, env)
        (self.wayland_display,) = self._wait_told(proc, told, "sway")[:1]
        self.wayland_dir = folder
        self.seat_input = self.compositor_input()
        return proc

    # sway has no minimised state: it ignores a client's request for one (xdotool's).
    no_minimise = "sway has no minimised windows: it ignores the request"

    def workspace(self):
        """The name of the workspace that sway shows."""
        shown = json.loads(self.swaymsg("-t", "get_workspaces"))
        return next(w["name"] for w in shown if w["focused"])

    def dialog_area(self):
        """sway centres a floating dialog's X window on the shown workspace's area (the
        output less its bar's exclusive zone) whatever the window asks for, and again at
        every move it asks for (docs/window-managers.md): that area, as sway tells it."""
        shown = json.loads(self.swaymsg("-t", "get_workspaces"))
        rect = next(w["rect"] for w in shown if w["focused"])
        return rect["x"], rect["y"], rect["width"], rect["height"]

    def swaymsg(self, *args):
        sockets = glob.glob(os.path.join(self.wayland_dir, "sway-ipc.*.sock"))
        return subprocess.run(
            ["swaymsg", *args],
            env=dict(os.environ, SWAYSOCK=sockets[0]),
            check=True,
            capture_output=True,
            text=True,
            timeout=10,
        ).stdout

    def wayland_env(self):
        return dict(
            os.environ, WAYLAND_DISPLAY=self.wayland_display, XDG_RUNTIME_DIR=self.wayland_dir
        )

    def compositor_input(self):
        """The compositor's own pointer and keyboard, plugged in until the session ends."""
        compositor_input = CompositorInput(self)
        self._procs.append(compositor_input.proc)
        return compositor_input

    def screenshot(self, x, y, width, height):
        """Rows of (r, g, b) of what the compositor shows, in its output's pixels (grim)."""
        done = subprocess.run(
            ["grim", "-t", "ppm", "-g", f"{x},{y} {width}x{height}", "-"],
            env=self.wayland_env(),
            check=True,
            capture_output=True,
            timeout=10,
        )
        return _ppm_rows(done.stdout)


def _ppm_rows(data):
    """Rows of (r, g, b) of a binary PPM (P6, 8 bits a channel)."""
    fields = re.match(rb"P6\s+(\d+)\s+(\d+)\s+(\d+)\s", data)
    width, height = int(fields.group(1)), int(fields.group(2))
    pixels = data[fields.end() :]
    return [
        [
            tuple(pixels[(row * width + col) * 3 : (row * width + col) * 3 + 3])
            for col in range(width)
        ]
        for row in range(height)
    ]


class CompositorInput:
    """wayland_input: moves, clicks and keys through the compositor's seat; each returns
    once the compositor has handled it."""

    def __init__(self, session):
        self.session = session
        program = os.environ.get("GUIDELINE_E2E_WAYLAND_INPUT")
        if not program:
            raise RuntimeError("set GUIDELINE_E2E_WAYLAND_INPUT to the wayland_input program")
        self.proc = subprocess.Popen(
            [program, str(session.width), str(session.height)],
            env=session.wayland_env(),
            stdin=subprocess.PIPE,
            stdout=subprocess.PIPE,
            text=True,
            preexec_fn=child_process.die_with_parent,
        )
        self._expect("ready")

    def _expect(self, answer):
        said = self.proc.stdout.readline().strip()
        if said != answer:
            raise AssertionError(f"wayland_input said {said!r}, not {answer!r}")

    def _send(self, command):
        self.proc.stdin.write(command + "\n")
        self.proc.stdin.flush()
        self._expect("ok")

    def move_pointer(self, x, y):
        """Arrives as a user's pointer does, its last step from the next pixel: Xwayland
        22.1 puts a press that follows a single jump of the pointer back where the pointer
        was before the jump (X reports a leave there), so that the press missed the window
        under the pointer."""
        self._send(f"move {x - 1 if x > 0 else x + 1} {y}")
        self.jump_pointer(x, y)

    def jump_pointer(self, x, y):
        """One motion straight to (x, y), as an absolute pointer's (a tablet's) may be."""
        self._send(f"move {x} {y}")

    def button(self, number, down):
        self._send(f"{'down' if down else 'up'} {number}")

    def hold_key(self, keycode, down):
        """`keycode` is the X server's: the keymap the keyboard gave XWayland is the one
        it has, whose X keycodes are the evdev codes plus 8."""
        self._send(f"{'press' if down else 'release'} {keycode - 8}")


class MutterWaylandSession(CompositorSession):
    """mutter --wayland --headless with one virtual monitor; it wants a session bus, and its
    Xwayland a cookie (XAUTHORITY)."""

    unreadable_screen = "mutter alone gives no client a copy of its screen"

    def __init__(self, width, height, manager, scale=1):
        super().__init__(width, height, manager, scale)
        self.xauthority = None

    def _start_compositor(self):
        folder = self._own_folder("mutter")
        told = os.path.join(folder, "told")
        self._start_bus()
        argv = [
            "mutter",
            "--wayland",
            "--headless",
            "--virtual-monitor",
            f"{self.width}x{self.height}",
            "--",
            "sh",
            "-c",
            f"{self.announcing(told)} && exec sleep 100000",
        ]
        proc = self._spawn(argv, self.compositor_env(folder))
        said = self._wait_told(proc, told, "mutter")
        self.wayland_display, self.xauthority = said[0], said[-1]
        return proc

    def env(self):
        env = super().env()
        if self.xauthority:
            env["XAUTHORITY"] = self.xauthority
        return env

    def _connect(self):
        """python-xlib reads the cookie's file from our own environment."""
        saved = os.environ.get("XAUTHORITY")
        os.environ["XAUTHORITY"] = self.xauthority
        try:
            return super()._connect()
        finally:
            if saved is None:
                del os.environ["XAUTHORITY"]
            else:
                os.environ["XAUTHORITY"] = saved


def runnable_kwin_wayland(folder):
    """/usr/bin/kwin_wayland carries the file capability cap_sys_resource (to raise its
    own limits); where that is outside the capability bounding set (a container) the
    kernel refuses to run it ("Operation not permitted"). A copy has no capability and
    runs the same."""
    installed = shutil.which("kwin_wayland")
    try:
        subprocess.run([installed, "--version"], capture_output=True, timeout=20, check=True)
        return installed
    except PermissionError:
        pass
    copy = os.path.join(folder, "kwin_wayland")
    shutil.copyfile(installed, copy)
    os.chmod(copy, 0o755)
    return copy


class KwinWaylandSession(CompositorSession):
    """kwin_wayland --virtual with its Xwayland; its shortcuts live in kglobalaccel, which
    the session bus starts for it. It runs the command it is given once Xwayland is up."""

    def screenshot(self, x, y, width, height):
        """Rows of (r, g, b) of what kwin shows: its screenshot service (org.kde.KWin.
        ScreenShot2, which writes the raw pixels, ARGB32 premultiplied, to a pipe) serves
        only the programs that its desktop files allow, unless kwin runs with
        KWIN_SCREENSHOT_NO_PERMISSION_CHECKS=1, as here."""
        import dbus  # python3-dbus: only the rows under kwin_wayland need it

        bus = dbus.bus.BusConnection(self._bus)
        try:
            service = dbus.Interface(
                bus.get_object("org.kde.KWin", "/org/kde/KWin/ScreenShot2"),
                "org.kde.KWin.ScreenShot2",
            )
            read_end, write_end = os.pipe()
            try:
                reply = service.CaptureArea(
                    x, y, width, height, {"native-resolution": True}, dbus.types.UnixFd(write_end)
                )
            finally:
                os.close(write_end)
            with os.fdopen(read_end, "rb") as pipe:
                data = pipe.read()
        finally:
            bus.close()
        stride = int(reply["stride"])
        return [
            [
                (
                    data[row * stride + col * 4 + 2],
                    data[row * stride + col * 4 + 1],
                    data[row * stride + col * 4],
                )
                for col in range(width)
            ]
            for row in range(height)
        ]

    def _start_compositor(self):
        folder = self._own_folder("kwin")
        told = os.path.join(folder, "told")
        script = os.path.join(folder, "announce")
        with open(script, "w") as f:
            f.write(f"#!/bin/sh\n{self.announcing(told)}\nexec sleep 100000\n")
        os.chmod(script, 0o755)
        self._start_bus()
        argv = [
            runnable_kwin_wayland(folder),
            "--virtual",
            "--xwayland",
            "--socket",
            "wayland-e2e",
            "--width",
            str(self.width),
            "--height",
            str(self.height),
            script,
        ]
        env = self.compositor_env(folder, {"KWIN_SCREENSHOT_NO_PERMISSION_CHECKS": "1"})
        proc = self._spawn(argv, env)
        self.wayland_display = self._wait_told(proc, told, "kwin_wayland", 40)[0]
        return proc


class WestonSession(CompositorSession):
    """weston's headless backend with its XWayland module; weston's X window manager
    places managed windows itself. It says which display its X server has in its log, and
    starts Xwayland for the first client."""

    unreadable_screen = "weston gives its screenshooter only to the client it starts itself"

    def _start_compositor(self):
        folder = self._own_folder("weston")
        log = os.path.join(folder, "weston.log")
        argv = [
            "weston",
            "--backend=headless-backend.so",
            "--xwayland",
            "--socket=wayland-e2e",
            f"--width={self.width}",
            f"--height={self.height}",
            "--idle-time=0",
            f"--log={log}",
        ]
        proc = self._spawn(argv, self.compositor_env(folder))
        found = []

        def listening():
            if proc.poll() is not None:
                raise AssertionError("weston ended at start-up")
            try:
                with open(log) as f:
                    found[:] = re.findall(r"xserver listening on display :(\d+)", f.read())
            except FileNotFoundError:
                return False
            return bool(found)

        wait_until(listening, 10, "weston's X display")
        self.number, self.name = int(found[0]), f":{found[0]}"
        self.wayland_display = "wayland-e2e"
        return proc


# The compositors of the table's rows, each with what the cases need to know of it (as
# window_managers.WINDOW_MANAGERS for the X11 managers). Their shortcuts are keys the
# compositor takes itself: only its own keyboard presses them (XTest's keys never reach it).
COMPOSITORS = {
    "sway": (
        SwaySession,
        WindowManager(
            None,
            # Super+space moves the focus between the floating windows (the program's) and
            # the tiled ones: sway's Alt+Tab.
            shortcuts={
                "fullscreen": ("f", SUPER),
                "workspace": ("2", SUPER),
                "workspace-back": ("1", SUPER),
                "switch": ("space", SUPER),
            },
            answers_frame_extents=False,
            taskbar="none: swaybar shows the workspaces and the status only",
        ),
    ),
    "mutter-wayland": (
        MutterWaylandSession,
        WindowManager(None, taskbar="none: mutter alone has no panel (GNOME Shell's is apart)"),
    ),
    "kwin-wayland": (
        KwinWaylandSession,
        WindowManager(
            None,
            answers_frame_extents=False,
            taskbar="none: kwin alone has no panel (Plasma's is apart)",
        ),
    ),
    "weston": (
        WestonSession,
        WindowManager(None, taskbar="none: weston's desktop shell is not started headless"),
    ),
}


def open_session(name, width, height):
    """The started session of a row of the table: a compositor of COMPOSITORS, else an X
    window manager of WINDOW_MANAGERS on Xvfb, with tint2 where that shows its taskbar."""
    if name not in COMPOSITORS:
        panel = WINDOW_MANAGERS[name].taskbar == "tint2"
        return Session(width, height, name, panel=panel).start()
    session_class, manager = COMPOSITORS[name]
    session = session_class(width, height, manager)
    session.window_manager = name
    try:
        return session.start()
    except BaseException:
        session.stop()
        raise
