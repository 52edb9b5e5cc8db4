"""The X session of a suite: a suite (one test module) makes one Session, Xvfb on a free
display number, openbox with tests/e2e/openbox-rc.xml (no key bindings, which would swallow
the line's keys) or another of window_managers.py, optionally a panel and xcompmgr; all
started and stopped by process id."""

import os
import subprocess
import tempfile
import unittest

from Xlib import X, Xatom

import child_process
from polling import wait_until
from screen import Screen
from window_managers import PANEL_HEIGHT, WINDOW_MANAGERS
from x_server import XServer

HERE = os.path.dirname(os.path.abspath(__file__))


class Session(XServer):
    """Xvfb (x_server.py) + openbox (+ a panel, xcompmgr) on one display, for one suite."""

    def __init__(self, width, height, window_manager="openbox", panel=False, env=None):
        super().__init__(width, height)
        self.window_manager = window_manager  # a key of WINDOW_MANAGERS, one, or None
        self.manager = (
            WINDOW_MANAGERS[window_manager] if isinstance(window_manager, str) else window_manager
        )
        self.panel = panel  # tint2 along the bottom, reserving PANEL_HEIGHT pixels
        # More environment for everything run on the session; None leaves a variable out.
        self.extra_env = env or {}
        self._compositor = None
        self._runtime = None
        self._bus = None  # the session bus's address, when the manager wants one
        self.manager_proc = None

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
        manager = self.manager
        if manager is None:
            return self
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
        wait_until(lambda: manager.configured(self), 20, f"{self.window_manager}'s configuration")
        if manager.compositor:
            self._spawn(manager.compositor, self.desktop_env())
            wait_until(self._compositing, 10, f"{manager.compositor[0]} to take _NET_WM_CM_S0")
        if self.panel:
            self._spawn(["tint2", "-c", os.path.join(HERE, "tint2rc")], self.desktop_env())
            wait_until(
                lambda: screen.work_area() == (0, 0, self.width, self.height - PANEL_HEIGHT),
                20,
                "the panel's strut in the work area",
            )
        return self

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
            preexec_fn=child_process.die_with_parent,
        )
        self._procs.append(proc)
        self._bus = proc.stdout.readline().decode().strip()
        proc.stdout.close()
        if not self._bus:
            raise RuntimeError("dbus-daemon did not start")

    def run(self, argv, timeout=10):
        """Runs an X client (xrandr, wmctrl, xdotool, xkill) on the session to its end and
        returns what it wrote; fails with its stderr when it fails."""
        done = subprocess.run(argv, env=self.env(), capture_output=True, text=True, timeout=timeout)
        if done.returncode != 0:
            raise AssertionError(f"{argv} ended with {done.returncode}: {done.stderr.strip()}")
        return done.stdout

    def start_compositor(self):
        """Starts xcompmgr and waits until it owns the compositing manager selection; what
        it paints comes a moment later (wait for the pixels)."""
        self._compositor = self._spawn(["xcompmgr"])
        wait_until(self._compositing, 5, "xcompmgr to take _NET_WM_CM_S0")

    def stop_compositor(self):
        child_process.stop(self._compositor)
        self._compositor = None
        # The server drops the selection, and the redirection with it, when xcompmgr's
        # connection closes.
        wait_until(lambda: not self._compositing(), 5, "xcompmgr to let go of _NET_WM_CM_S0")

    def dialog_area(self):
        """(x, y, width, height) of the area whose middle a dialog's frame lands on: the
        primary monitor, where the program centres it (here the whole screen, the only
        monitor), and which every X window manager of the table honours."""
        return 0, 0, self.width, self.height

    def _compositing(self):
        selection = self.x.intern_atom(f"_NET_WM_CM_S{self.x.get_default_screen()}")
        return self.x.get_selection_owner(selection) != X.NONE

    def stop(self):
        if self.x is not None:
            self.x.close()
            self.x = None
        for proc in reversed(self._procs):
            child_process.stop(proc)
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
        for name, value in self.extra_env.items():
            if value is None:
                env.pop(name, None)
            else:
                env[name] = value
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
            preexec_fn=child_process.die_with_parent,
        )
        self._procs.append(proc)
        return proc
