"""The X server of a session: started on a display number that it finds free itself
(-displayfd), reached once it listens, its keyboard switched over to XTest before any other
client comes, and made to go away under its clients when a case wants that."""

import os
import signal
import subprocess
import time

from Xlib import X, XK, display
from Xlib.ext import xtest

import child_process
from polling import wait_until


class XServer:
    """One X server, stopped with the session (x_session.py) that is built on it."""

    def __init__(self, width, height):
        self.width, self.height = width, height
        self.number = None  # the free display number the server chose, once started
        self.name = None
        self._procs = []  # the server first, then every client started for the session
        self.x = None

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
                preexec_fn=child_process.die_with_parent,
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

    def end_server(self):
        """Makes the X server go away under its clients: on SIGTERM it shuts down and drops
        every client. The session's own connection would die with it, so it goes first."""
        self.x.close()
        self.x = None
        os.kill(self.server_pid, signal.SIGTERM)

    def remove_server_leftovers(self):
        """The lock and socket of a server that was made to go away, once it has ended."""
        server = self.server_pid
        wait_until(lambda: child_process.ended(server), 10, "the X server to end")
        for path in (f"/tmp/.X{self.number}-lock", f"/tmp/.X11-unix/X{self.number}"):
            if os.path.exists(path):
                os.remove(path)

    def _connect(self):
        deadline = time.monotonic() + 10
        while True:
            try:
                return display.Display(self.name)
            except Exception:  # the server is not listening yet
                if time.monotonic() > deadline:
                    raise
                time.sleep(0.05)
