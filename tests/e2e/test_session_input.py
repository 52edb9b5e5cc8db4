"""What the fixture's own input does to the keys of a window manager: a case's first key
must not change the server's keyboard (every manager drops and grabs again all its keys
on MappingNotify, and a shortcut pressed meanwhile reaches the focused window instead),
and probing whether someone holds the keyboard must never take it (the manager's own
grab then fails, and kwin's Alt+Tab does nothing). Both made the first Alt+Tab of a kwin
session reach no one. Probing whether a manager has grabbed a key must never make its
grab of that key fail either: openbox and metacity try once, so their Alt+Tab never came.
"""

import threading
import unittest

from Xlib import XK, X, Xatom, display, error
from Xlib.ext import xinput

from polling import wait_until
from screen import Screen
from screen_input import xi2_grab_key
from x_session import Session


def server_time(x, window):
    """The server's time now, from the PropertyNotify of a change to `window`."""
    window.change_attributes(event_mask=X.PropertyChangeMask)
    atom = x.intern_atom("GUIDELINE_E2E_TIME")
    window.change_property(atom, Xatom.STRING, 8, b"")
    x.sync()
    while True:
        event = x.next_event()
        if event.type == X.PropertyNotify and event.atom == atom:
            return event.time


def core_key_grab(root, keycode, mask, onerror):
    """A core XGrabKey, as openbox, metacity and most managers grab their shortcuts."""
    root.grab_key(keycode, mask, False, X.GrabModeAsync, X.GrabModeAsync, onerror=onerror)
    return lambda: root.ungrab_key(keycode, mask)


def xi2_key_grab(root, keycode, mask, onerror):
    """An XInput 2 passive grab, as mutter grabs its shortcuts."""
    if xi2_grab_key(root, keycode, mask):
        onerror(error.BadAccess, None)
    return lambda: root.xinput_ungrab_keycode(xinput.AllMasterDevices, keycode, [mask])


class FailedGrab:
    """An onerror handler that notes a BadAccess, for either kind of grab."""

    def __init__(self):
        self.failed = False

    def __call__(self, err, request):
        self.failed = True


# How a manager grabs its Alt+Tab on the root: both must be seen by key_grabbed.
KEY_GRABS = {"core": core_key_grab, "XInput 2": xi2_key_grab}


class SessionInput(unittest.TestCase):
    def session(self):
        session = Session(640, 480, None).start()
        self.addCleanup(session.stop)
        return session, Screen(session)

    def other_client(self, session):
        """Another client (a window manager) on the session, with a window of its own."""
        x = display.Display(session.name)
        self.addCleanup(x.close)
        window = x.screen().root.create_window(0, 0, 1, 1, 0, 0, X.InputOnly, X.CopyFromParent)
        x.sync()
        return x, window

    def test_the_first_key_of_a_case_changes_no_keyboard(self):
        session, screen = self.session()
        manager, _ = self.other_client(session)
        screen.key("Tab", "Alt_L")
        manager.sync()
        seen = [manager.next_event().type for _ in range(manager.pending_events())]
        self.assertNotIn(X.MappingNotify, seen, "the keyboard changed under the manager")

    def test_probing_the_keyboard_never_takes_it(self):
        session, screen = self.session()
        manager, window = self.other_client(session)
        root = manager.screen().root
        # kwin takes a timestamp, then grabs with it: a grab of ours in between, even
        # one let go at once, makes that grab fail with GrabInvalidTime.
        before = server_time(manager, window)
        wait_until(
            lambda: server_time(manager, window) != before, 5, "the server's clock to move on"
        )
        self.assertFalse(screen.keyboard_grabbed())
        self.assertEqual(
            root.grab_keyboard(False, X.GrabModeAsync, X.GrabModeAsync, before),
            X.GrabSuccess,
            "the manager's grab with its earlier timestamp",
        )
        self.assertTrue(screen.keyboard_grabbed(), "seen while the manager holds it")
        self.assertTrue(screen.keyboard_grabbed(), "and not taken by the last probe")
        manager.ungrab_keyboard(X.CurrentTime)
        manager.sync()
        self.assertFalse(screen.keyboard_grabbed(), "seen as free once it is let go")

    def test_probing_a_key_sees_the_managers_grab_and_never_makes_it_fail(self):
        session, screen = self.session()
        manager, _ = self.other_client(session)
        root = manager.screen().root
        keycode = manager.keysym_to_keycode(XK.string_to_keysym("Tab"))
        for kind, grab in KEY_GRABS.items():
            with self.subTest(kind):
                self.assertFalse(screen.key_grabbed("Tab", "Alt_L"), "seen before any grab")
                failed = FailedGrab()
                ungrab = grab(root, keycode, X.Mod1Mask, failed)
                manager.sync()
                self.assertFalse(failed.failed, "the manager's grab with no probe running")
                self.assertTrue(screen.key_grabbed("Tab", "Alt_L"), "seen while it is there")
                self.assertTrue(screen.key_grabbed("Tab", "Alt_L"), "and still there after")
                ungrab()
                manager.sync()
                self.assertFalse(screen.key_grabbed("Tab", "Alt_L"), "gone once let go")
                # The manager grabs its key while the session probes for it, as at start-up
                # (where a loaded machine made the two meet).
                probing = threading.Event()
                probing.set()

                def probe():
                    while probing.is_set():
                        screen.key_grabbed("Tab", "Alt_L")

                prober = threading.Thread(target=probe)
                prober.start()
                failures = 0
                try:
                    for _ in range(300):
                        failed = FailedGrab()
                        ungrab = grab(root, keycode, X.Mod1Mask, failed)
                        manager.sync()
                        failures += failed.failed
                        if not failed.failed:
                            ungrab()
                            manager.sync()
                finally:
                    probing.clear()
                    prober.join()
                self.assertEqual(failures, 0, "the manager's grabs that the probe made fail")


if __name__ == "__main__":
    unittest.main()
