"""What the fixture's own input does to the keys of a window manager: a case's first key
must not change the server's keyboard (every manager drops and grabs again all its keys
on MappingNotify, and a shortcut pressed meanwhile reaches the focused window instead),
and probing whether someone holds the keyboard must never take it (the manager's own
grab then fails, and kwin's Alt+Tab does nothing). Both made the first Alt+Tab of a kwin
session reach no one."""

import unittest

from Xlib import X, Xatom, display

from polling import wait_until
from screen import Screen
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


if __name__ == "__main__":
    unittest.main()
