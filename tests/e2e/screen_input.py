"""Real input through XTest (keys, the pointer, typed text), or under a compositor that
takes a pointer and a keyboard of its clients (sway) through its own seat, and probes of
who holds the keyboard and its keys that never take them from another client."""

import time

from Xlib import X, XK, error
from Xlib.ext import xinput, xtest


def xi2_grab_key(root, keycode, mask):
    """An XInput 2 passive grab of a key on the root, as mutter grabs its shortcuts; the
    server answers a conflict with the modifiers that failed rather than with an error.
    Returns those."""
    return root.xinput_grab_keycode(
        xinput.AllMasterDevices,
        X.CurrentTime,
        keycode,
        xinput.GrabModeAsync,
        xinput.GrabModeAsync,
        False,
        xinput.KeyPressMask,
        [mask],
    ).modifiers


class ScreenInput:
    """The input part of Screen (screen.py)."""

    def _keycode(self, name):
        return self.x.keysym_to_keycode(XK.string_to_keysym(name))

    def _seat(self):
        """The compositor's own pointer and keyboard where the session has them: XTest's
        input reaches the X clients without passing through the compositor, so that its
        own shortcuts and focus never see it."""
        return getattr(self.session, "seat_input", None)

    def key(self, name, *modifiers, hold=0.0):
        for m in modifiers:
            self.hold_key(m, True)
        self.hold_key(name, True)
        if hold:
            time.sleep(hold)
        self.hold_key(name, False)
        for m in reversed(modifiers):
            self.hold_key(m, False)

    def hold_key(self, name, down):
        seat = self._seat()
        if seat is not None:
            seat.hold_key(self._keycode(name), down)
            return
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
        seat = self._seat()
        if seat is not None:
            seat.move_pointer(x, y)
            return
        xtest.fake_input(self.x, X.MotionNotify, x=x, y=y)
        self.x.sync()

    def button(self, number, down):
        seat = self._seat()
        if seat is not None:
            seat.button(number, down)
            return
        xtest.fake_input(self.x, X.ButtonPress if down else X.ButtonRelease, number)
        self.x.sync()

    def click(self, x, y, number=1):
        self.move_pointer(x, y)
        self.button(number, True)
        time.sleep(0.05)
        self.button(number, False)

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
        our own grab of it then fails. Ours is made and let go while we hold the server, so
        that no other client's request runs in between: a manager that grabbed the key
        while ours was there got BadAccess, and openbox and metacity never try again."""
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
        self.x.grab_server()
        try:
            caught = error.CatchError(error.BadAccess)
            self.root.grab_key(
                keycode, mask, False, X.GrabModeAsync, X.GrabModeAsync, onerror=caught
            )
            self.x.sync()
            if caught.get_error() is not None:
                return True
            self.root.ungrab_key(keycode, mask)
            failed = xi2_grab_key(self.root, keycode, mask)
            if not failed:
                self.root.xinput_ungrab_keycode(xinput.AllMasterDevices, keycode, [mask])
            return bool(failed)
        finally:
            self.x.ungrab_server()
            self.x.sync()
