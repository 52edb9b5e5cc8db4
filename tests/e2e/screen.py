"""Reading and driving the session's screen on one X connection: its windows
(screen_windows.py), its pixels (screen_pixels.py) and real input (screen_input.py)."""

from screen_input import ScreenInput
from screen_pixels import ScreenPixels
from screen_windows import ScreenWindows


class Screen(ScreenWindows, ScreenPixels, ScreenInput):
    """Reading and driving the session's screen: windows, pixels, real input."""

    def __init__(self, session, own_connection=False):
        """On the session's connection, or on one of its own (to select events apart)."""
        self.session = session
        self.x = session._connect() if own_connection else session.x
        self.root = self.x.screen().root
        self._never_mapped = None  # the window that keyboard_grabbed asks for the keyboard

    def atom(self, name):
        return self.x.intern_atom(name)
