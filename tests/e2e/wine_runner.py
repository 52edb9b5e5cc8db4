"""Running the Windows program, guideline.exe, under Wine for the end-to-end suites.

One private Wine prefix serves the whole test run: it is made at the first start of
the program (wineboot takes ten seconds or more) and removed when the run ends. Each
X display (each suite) gets a wineserver of its own, started here in the foreground
and persistent, so that it is stopped by its process id: Wine's desktop process reads
the screen's size once, on the display it was started on, and keeps it.

Two settings of the prefix:
- the tooltip background colour is the one Windows has by default, (255, 255, 225):
  Wine 8's own default is white, which a test could not tell from a bubble that is
  simply painted white;
- Wine does not shape layered windows by their pixels (ShapeLayeredWindows=N): it
  would replace the bubble's elliptic region with the shape of the pixels that are not
  the colour key, a full rectangle. So under Wine the region shows and the colour key
  does not (the bubble draws no silver pixel anyway).
"""

import atexit
import os
import shutil
import subprocess
import tempfile

from child_process import die_with_parent

# The bubble's background in the test prefix (the system's tooltip colour there).
TOOLTIP_COLOUR = (255, 255, 225)

# The Wine processes leave the window-system checks to the tests: no debug output, and
# no Mono or Gecko installer dialogs while the prefix is made.
WINE_ENV = {"WINEDEBUG": "-all", "WINEDLLOVERRIDES": "mscoree,mshtml="}


class WinePrefix:
    def __init__(self):
        # Named now, for the environment; made at the first start.
        self.path = os.path.join(tempfile.gettempdir(), f"guideline-wine-{os.getpid()}")
        self.server = None
        self.display = None  # the X server that the running wineserver's desktop belongs to
        self.made = False

    def env(self):
        return dict(WINE_ENV, WINEPREFIX=self.path)

    def prepare(self, session_env, program):
        """Makes the prefix once, and a wineserver for the session's display. Fails at once
        when the program is missing, so that no test waits for windows that never come."""
        if not os.path.isfile(program):
            raise FileNotFoundError(
                f"no Windows program at {program}: build it with "
                "`cmake --preset win32 && cmake --build --preset win32`"
            )
        if self.display == _x_server(session_env["DISPLAY"]):
            return
        env = dict(session_env, **self.env())
        self.stop_server()
        if not self.made:
            self.make(env)
        self.start_server(env)
        self.display = _x_server(session_env["DISPLAY"])

    def make(self, env):
        shutil.rmtree(self.path, ignore_errors=True)
        os.makedirs(self.path)
        atexit.register(self.remove)
        self.start_server(env)
        quiet = dict(env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=True)
        subprocess.run(["wineboot", "--init"], timeout=180, **quiet)
        settings = [
            (r"HKCU\Control Panel\Colors", "InfoWindow", " ".join(str(c) for c in TOOLTIP_COLOUR)),
            (r"HKCU\Software\Wine\X11 Driver", "ShapeLayeredWindows", "N"),
        ]
        for key, name, value in settings:
            subprocess.run(
                ["wine", "reg", "add", key, "/v", name, "/t", "REG_SZ", "/d", value, "/f"],
                timeout=60,
                **quiet,
            )
        # The desktop that wineboot started keeps the colours it read; the next one, of
        # the next wineserver, reads the new ones.
        self.stop_server()
        self.made = True

    def start_server(self, env):
        self.server = subprocess.Popen(
            ["wineserver", "--foreground", "--persistent"],
            env=env,
            stdout=subprocess.DEVNULL,
            stderr=subprocess.DEVNULL,
            preexec_fn=die_with_parent,
        )

    def stop_server(self):
        if self.server is not None and self.server.poll() is None:
            # The server knows its processes (services and drivers that wineboot left
            # running) and takes them with it; SIGTERM alone would leave them behind.
            subprocess.run(
                ["wineserver", "--kill"],
                env=dict(os.environ, **self.env()),
                stdout=subprocess.DEVNULL,
                stderr=subprocess.DEVNULL,
                timeout=30,
            )
            try:
                self.server.wait(10)
            except subprocess.TimeoutExpired:
                self.server.kill()
                self.server.wait()
        self.server = None
        self.display = None

    def remove(self):
        self.stop_server()
        shutil.rmtree(self.path, ignore_errors=True)


def _x_server(name):
    """Tells one X server from another on the same display number: a suite's server takes
    the lowest free number, so the next suite's often has the number of the last one (and
    another size, which a desktop of the old wineserver would keep)."""
    try:
        socket = os.stat(f"/tmp/.X11-unix/X{name.split(':')[-1].split('.')[0]}")
    except OSError:
        return name
    return name, socket.st_ino, socket.st_mtime_ns


PREFIX = WinePrefix()


def command(program):
    return ["wine", program]
