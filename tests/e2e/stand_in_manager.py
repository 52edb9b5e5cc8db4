"""A window manager of a test's own, small enough to say exactly what it does."""

import threading
import time

from Xlib import X


class StandInManager:
    """Redirects the root's substructure and serves it on a thread of its own: a window is
    mapped and configured as it asks (`map_request`, `configure_request`, which a subclass
    changes). A subclass sets up its own state, then calls `_start`."""

    def __init__(self, session):
        self.x = session._connect()
        self.root = self.x.screen().root
        self.root.change_attributes(
            event_mask=X.SubstructureRedirectMask | X.SubstructureNotifyMask
        )
        self.x.sync()
        self._stop = False
        self._thread = threading.Thread(target=self._serve, daemon=True)

    def _start(self):
        self._thread.start()

    def map_request(self, window):
        window.map()
        self.x.flush()

    def configure_request(self, e):
        changes = {}
        if e.value_mask & (X.CWX | X.CWY):
            changes.update(x=e.x, y=e.y)
        if e.value_mask & (X.CWWidth | X.CWHeight):
            changes.update(width=e.width, height=e.height)
        if changes:
            e.window.configure(**changes)
            self.x.flush()

    def _serve(self):
        while not self._stop:
            if not self.x.pending_events():
                time.sleep(0.005)
                continue
            e = self.x.next_event()
            if e.type == X.MapRequest:
                self.map_request(e.window)
            elif e.type == X.ConfigureRequest:
                self.configure_request(e)

    def stop(self):
        self._stop = True
        self._thread.join()
        self.x.close()
