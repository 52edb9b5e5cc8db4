"""What the desktop does to a running line: the X server going away ends it cleanly, and a
compositor starting or stopping leaves it working."""

import os
import resource
import signal
import tempfile
import unittest

from polling import eventually, wait_until
from program import Program
from screen import Screen
from x_session import Session

WIDTH, HEIGHT = 1024, 768


def remove_leftovers_of(number, server):
    """The lock and socket of a server that was made to go away, once it is gone."""

    def ended():
        try:
            with open(f"/proc/{server}/stat") as f:
                return f.read().rsplit(")", 1)[1].split()[0] == "Z"  # not yet reaped
        except FileNotFoundError:
            return True

    wait_until(ended, 10, "the X server to end")
    for path in (f"/tmp/.X{number}-lock", f"/tmp/.X11-unix/X{number}"):
        if os.path.exists(path):
            os.remove(path)


class XServerGoesAway(unittest.TestCase):
    def test_the_program_ends_with_status_1_and_one_line_on_stderr_without_a_core(self):
        session = Session(WIDTH, HEIGHT).start()
        self.addCleanup(session.stop)
        screen = Screen(session)
        # A crash would leave a core in the program's working directory.
        workdir = tempfile.TemporaryDirectory()
        self.addCleanup(workdir.cleanup)
        limit = resource.getrlimit(resource.RLIMIT_CORE)
        resource.setrlimit(resource.RLIMIT_CORE, (limit[1], limit[1]))
        self.addCleanup(resource.setrlimit, resource.RLIMIT_CORE, limit)
        cwd = os.getcwd()
        os.chdir(workdir.name)
        try:
            program = Program(session, screen, "0", "200", "Gone")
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
        lines = program.stderr_text().splitlines()
        self.assertEqual(len(lines), 1, lines)
        self.assertEqual(os.listdir(workdir.name), [], "no core file")


class CompositorComesAndGoes(unittest.TestCase):
    def test_the_line_keeps_moving_and_drawing_while_a_compositor_starts_and_stops(self):
        session = Session(WIDTH, HEIGHT).start()
        self.addCleanup(session.stop)
        screen = Screen(session)
        with Program(session, screen, "0", "200") as p:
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
                    rows = eventually(
                        lambda: [screen.pixel(500, top + r) for r in range(3)],
                        [(255, 0, 0), (255, 0, 0), (255, 255, 0)],
                    )
                    self.assertEqual(rows, [(255, 0, 0), (255, 0, 0), (255, 255, 0)])
                    self.assertIsNone(p.proc.poll(), "the program is still running")


if __name__ == "__main__":
    unittest.main()
