"""Text handed to the program through the X clipboard, so that a prompt can be answered
with what a keyboard cannot type: control characters, any script, long text."""

import select
import threading

from Xlib import X, Xatom, display
from Xlib.protocol import event


class ClipboardOwner:
    """Owns CLIPBOARD on a connection of its own and serves `text` until closed."""

    def __init__(self, display_name, text):
        self.x = display.Display(display_name)
        self.data = text.encode("utf-8")
        self.served = threading.Event()
        atom = self.x.intern_atom
        self.targets = atom("TARGETS")
        self.formats = {atom("UTF8_STRING"), atom("text/plain;charset=utf-8")}
        self.window = self.x.screen().root.create_window(0, 0, 1, 1, 0, X.CopyFromParent)
        self.window.set_selection_owner(atom("CLIPBOARD"), X.CurrentTime)
        self.x.sync()
        self._closing = False
        self._thread = threading.Thread(target=self._serve, daemon=True)
        self._thread.start()

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()

    def _serve(self):
        while not self._closing:
            if not self.x.pending_events():
                select.select([self.x.fileno()], [], [], 0.05)
                continue
            request = self.x.next_event()
            if request.type == X.SelectionRequest:
                self._answer(request)

    def _answer(self, request):
        target = request.property or request.target  # an old client names no property
        if request.target == self.targets:
            request.requestor.change_property(
                target, Xatom.ATOM, 32, [self.targets, *sorted(self.formats)]
            )
        elif request.target in self.formats:
            request.requestor.change_property(target, request.target, 8, self.data)
        else:
            target = X.NONE
        request.requestor.send_event(
            event.SelectionNotify(
                time=request.time,
                requestor=request.requestor,
                selection=request.selection,
                target=request.target,
                property=target,
            )
        )
        self.x.flush()
        if request.target in self.formats:
            self.served.set()

    def close(self):
        self._closing = True
        self._thread.join()
        self.x.close()
