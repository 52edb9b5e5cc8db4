"""Watches the X server for the windows of the processes under test.

A process's line is the window with its _NET_WM_PID that spans the screen and is 3
pixels thick; its bubble is its 70 x 60 window. Each is "shown" at the moment the first
event arrives after which it is viewable (mapped, and every ancestor mapped) at that
size; with openbox that is the MapNotify of the frame, seen on the root window.
"""

import select
import time

from Xlib import X, error
from Xlib import display as xdisplay
from Xlib.ext import xtest

LINE, BUBBLE = "line", "bubble"
BUBBLE_SIZE = (70, 60)
THICKNESS = 3


class Watcher:
    def __init__(self, display_name):
        self.d = xdisplay.Display(display_name)
        screen = self.d.screen()
        self.root = screen.root
        self.width, self.height = screen.width_in_pixels, screen.height_in_pixels
        self.pid_atom = self.d.intern_atom("_NET_WM_PID")
        self.root.change_attributes(event_mask=X.SubstructureNotifyMask)
        self.d.sync()
        self.pids = set()
        self.shown = {}  # (pid, kind) -> (window, time of the event that showed it)
        self.watched = set()  # window ids selected for their own structure events
        self.client_in = {}  # frame id -> the client window it holds

    def close(self):
        self.d.close()

    # ---- which processes ----
    def follow(self, pid):
        self.pids.add(pid)

    def forget(self, pid):
        self.pids.discard(pid)
        for key in [k for k in self.shown if k[0] == pid]:
            del self.shown[key]

    def window(self, pid, kind):
        entry = self.shown.get((pid, kind))
        return entry[0] if entry else None

    def shown_at(self, pid, kind):
        entry = self.shown.get((pid, kind))
        return entry[1] if entry else None

    # ---- events ----
    def next_event(self, deadline):
        """The next event with the time it was read, or None at the deadline."""
        while not self.d.pending_events():
            remaining = deadline - time.perf_counter()
            if remaining <= 0:
                return None
            select.select([self.d.fileno()], [], [], remaining)
        event = self.d.next_event()
        stamp = time.perf_counter()
        self._note(event, stamp)
        return event, stamp

    def wait_until(self, condition, timeout):
        deadline = time.perf_counter() + timeout
        while not condition():
            if self.next_event(deadline) is None:
                return False
        return True

    def drain(self, seconds=0.0):
        deadline = time.perf_counter() + seconds
        while self.next_event(deadline) is not None:
            pass

    def _note(self, event, stamp):
        if event.type == X.ReparentNotify:
            # A window manager took a client into its frame: the frame's map shows it.
            self.client_in[event.parent.id] = event.window
        if not self.pids:
            return
        if event.type == X.MapNotify:
            self._check_safely(event.window, stamp)
            client = self.client_in.get(event.window.id)
            if client is not None:
                self._check_safely(client, stamp)
        elif event.type in (X.ConfigureNotify, X.VisibilityNotify):
            if event.window.id in self.watched:
                self._check_safely(event.window, stamp)

    def _check_safely(self, w, stamp):
        try:
            self._check(w, stamp)
        except (error.BadWindow, error.BadDrawable):
            pass  # destroyed while we looked

    def _check(self, w, stamp):
        prop = w.get_full_property(self.pid_atom, X.AnyPropertyType)
        if not prop or not prop.value or prop.value[0] not in self.pids:
            return
        pid = prop.value[0]
        geometry = w.get_geometry()
        size = (geometry.width, geometry.height)
        kind = None
        if size in ((self.width, THICKNESS), (THICKNESS, self.height)):
            kind = LINE
        elif size == BUBBLE_SIZE:
            kind = BUBBLE
        viewable = w.get_attributes().map_state == X.IsViewable
        if kind and viewable:
            self.shown.setdefault((pid, kind), (w, stamp))
        elif w.id not in self.watched:
            # Not there yet: hear of its own map, resize and visibility.
            w.change_attributes(event_mask=X.StructureNotifyMask | X.VisibilityChangeMask)
            self.watched.add(w.id)

    # ---- geometry and input ----
    def root_position(self, w):
        pos = w.translate_coords(self.root, 0, 0)
        return -pos.x, -pos.y

    def focus(self):
        return self.d.get_input_focus().focus

    def pid_of(self, w):
        try:
            prop = w.get_full_property(self.pid_atom, X.AnyPropertyType)
        except (error.BadWindow, AttributeError):
            return None  # gone, or no window (PointerRoot)
        return prop.value[0] if prop and prop.value else None

    def keycode(self, keysym):
        return self.d.keysym_to_keycode(keysym)

    def press_key(self, keycode):
        xtest.fake_input(self.d, X.KeyPress, keycode)
        xtest.fake_input(self.d, X.KeyRelease, keycode)
        self.d.flush()

    def move_pointer(self, x, y):
        xtest.fake_input(self.d, X.MotionNotify, x=x, y=y)

    def button(self, pressed, number=1):
        xtest.fake_input(self.d, X.ButtonPress if pressed else X.ButtonRelease, number)
