"""What the desktop does to a running line: the X server going away ends it cleanly, a
compositor starting or stopping leaves it working, and other clients can neither kill it
into a crash, nor leave half of it behind, nor put other windows above it."""

import os
import resource
import signal
import subprocess
import tempfile
import unittest

from Xlib import X

import e2e_fixture as fx

WIDTH, HEIGHT = 1024, 768


def remove_leftovers_of(number, server):
    """The lock and socket of a server that was made to go away, once it is gone."""
    def ended():
        try:
            with open(f"/proc/{server}/stat") as f:
                return f.read().rsplit(")", 1)[1].split()[0] == "Z"  # not yet reaped
        except FileNotFoundError:
            return True
    fx.wait_until(ended, 10, "the X server to end")
    for path in (f"/tmp/.X{number}-lock", f"/tmp/.X11-unix/X{number}"):
        if os.path.exists(path):
            os.remove(path)


class XServerGoesAway(unittest.TestCase):
    def test_the_program_ends_with_status_1_and_one_line_on_stderr_without_a_core(self):
        session = fx.Session(WIDTH, HEIGHT).start()
        self.addCleanup(session.stop)
        screen = fx.Screen(session)
        # A crash would leave a core in the program's working directory.
        workdir = tempfile.TemporaryDirectory()
        self.addCleanup(workdir.cleanup)
        limit = resource.getrlimit(resource.RLIMIT_CORE)
        resource.setrlimit(resource.RLIMIT_CORE, (limit[1], limit[1]))
        self.addCleanup(resource.setrlimit, resource.RLIMIT_CORE, limit)
        cwd = os.getcwd()
        os.chdir(workdir.name)
        try:
            program = fx.Program(session, screen, "0", "200", "Gone")
        finally:
            os.chdir(cwd)
        self.addCleanup(program.stop)
        program.wait_ready()

        # The suite's own connection would die with the server too.
        session.x.close()
        session.x = None
        server = session.server_pid
        os.kill(server, signal.SIGTERM)  # it shuts down and drops every client
        self.addCleanup(remove_leftovers_of, session.number, server)
        status = program.wait_exit()
        self.assertEqual(status, 1, "status 1, not a signal")
        lines = [line for line in program.stderr_text().splitlines()
                 if not line.startswith("QStandardPaths:")]
        self.assertEqual(len(lines), 1, lines)
        self.assertEqual(os.listdir(workdir.name), [], "no core file")


class CompositorComesAndGoes(unittest.TestCase):
    def test_the_line_keeps_moving_and_drawing_while_a_compositor_starts_and_stops(self):
        session = fx.Session(WIDTH, HEIGHT).start()
        self.addCleanup(session.stop)
        screen = fx.Screen(session)
        with fx.Program(session, screen, "0", "200") as p:
            top = 200
            for step in ("start", "stop", "start", "stop"):
                with self.subTest(compositor=step):
                    if step == "start":
                        session.start_compositor()
                    else:
                        session.stop_compositor()
                    screen.key("Down")
                    top += 10
                    self.assertEqual(p.line_at((0, top)), (0, top))
                    self.assertEqual(p.bubble_at((0, top + 3)), (0, top + 3))
                    rows = fx.eventually(
                        lambda: [screen.pixel(500, top + r) for r in range(3)],
                        [(255, 0, 0), (255, 0, 0), (255, 255, 0)])
                    self.assertEqual(rows, [(255, 0, 0), (255, 0, 0), (255, 255, 0)])
                    self.assertIsNone(p.proc.poll(), "the program is still running")


@unittest.skipUnless(fx.BACKEND.application_window,
                     "the Qt program's known faults, mended by the X11 backend: it lives on "
                     "with half of itself when another client destroys one of its windows, "
                     "and _NET_WM_STATE_BELOW or a restack puts other windows above it")
class OtherClients(unittest.TestCase):
    """One session; each case does one hostile thing to a fresh line."""

    @classmethod
    def setUpClass(cls):
        cls.session = fx.Session(WIDTH, HEIGHT).start()
        cls.screen = fx.Screen(cls.session)

    @classmethod
    def tearDownClass(cls):
        cls.session.stop()

    def test_killing_or_destroying_a_window_ends_the_whole_program(self):
        def xkill_the_line(p):
            subprocess.run(["xkill", "-id", str(p.line.id)], env=self.session.env(),
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=True)

        def destroy(name):
            def run(p):
                getattr(p, name).destroy()
                self.screen.x.sync()
            run.__name__ = f"destroy_the_{name}"
            return run

        cases = [
            # what another client does, exit status, lines on stderr
            (xkill_the_line, 1, 1),  # our connection is closed: as if the server went away
            (destroy("line"), 0, 0),
            (destroy("bubble"), 0, 0),
        ]
        for act, status, lines in cases:
            with self.subTest(act=act.__name__), fx.Program(self.session, self.screen,
                                                            "0", "200") as p:
                act(p)
                self.assertEqual(p.wait_exit(), status, "not ended, or ended by a signal")
                self.assertEqual(len(p.stderr_text().splitlines()), lines, p.stderr_text())
                self.assertEqual(p.windows(), [], "windows left behind")

    def test_no_other_client_puts_a_managed_window_above_the_line(self):
        magenta = (255, 0, 255)
        line_rows = [(255, 0, 0), (255, 0, 0), (255, 255, 0)]

        def lower(p, window):
            p.line.configure(stack_mode=X.Below)
            p.bubble.configure(stack_mode=X.Below)

        def raise_over(p, window):
            window.configure(stack_mode=X.Above)

        def below_state(p, window):
            below = self.screen.atom("_NET_WM_STATE_BELOW")
            for target in {p.line, p.application()}:
                self.screen.client_message_to_root(target, "_NET_WM_STATE", [1, below, 0, 1])
            window.configure(stack_mode=X.Above)

        for act in (lower, raise_over, below_state):
            with self.subTest(act=act.__name__), fx.Program(self.session, self.screen,
                                                            "0", "200") as p:
                window = self.screen.ordinary_window(magenta)
                self.addCleanup(window.destroy)
                act(p, window)
                self.screen.x.sync()
                rows = fx.eventually(
                    lambda: [row[0] for row in self.screen.pixels(500, 200, 1, 3)], line_rows)
                self.assertEqual(rows, line_rows)
                bubble = fx.changed(lambda: self.screen.pixel(35, 233), [magenta])
                self.assertNotEqual(bubble, magenta, "the bubble is under the window")
                window.destroy()
                self.screen.x.sync()


if __name__ == "__main__":
    unittest.main()
