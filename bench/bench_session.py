"""The benches' X session: the end-to-end tests' own (tests/e2e/x_session.py: Xvfb on a free
display number, a window manager, all stopped by process id), with the bench's openbox and
the chosen fonts for every program run on it."""

import contextlib
import os
import sys
import tempfile

import fonts

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(os.path.dirname(HERE), "tests", "e2e"))
from window_managers import WindowManager  # noqa: E402  (found through the path above)
from x_session import Session  # noqa: E402

# openbox-rc.xml here: new windows take the focus and a left press raises, as on a desktop.
OPENBOX = WindowManager(
    ["openbox", "--sm-disable", "--config-file", os.path.join(HERE, "openbox-rc.xml")]
)


@contextlib.contextmanager
def bench_session(width, height, font_choice):
    """A started Session whose programs see `font_choice` (fonts.CHOICES), use Qt's X11
    platform and know of no Wayland display or session manager; stopped on leaving."""
    with tempfile.TemporaryDirectory(prefix="guideline-bench-") as folder:
        env = dict(
            fonts.environment(font_choice, folder),
            QT_QPA_PLATFORM="xcb",
            WAYLAND_DISPLAY=None,
            SESSION_MANAGER=None,
        )
        session = Session(width, height, OPENBOX, env=env)
        try:
            yield session.start()
        finally:
            session.stop()
