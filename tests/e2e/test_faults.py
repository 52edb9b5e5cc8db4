"""What the desktop does to a running line: the X server going away ends it cleanly, and a
compositor starting or stopping leaves it working."""

import os
import tempfile
import unittest

import child_process
from polling import eventually
from program import Program
from screen import Screen
from x_session import Session

WIDTH, HEIGHT = 1024, 768


class XServerGoesAway(unittest.TestCase):
    def test_the_program_ends_with_status_1_and_one_line_on_stderr_without_a_core(self):
        session = Session(WIDTH, HEIGHT).start()
        self.addCleanup(session.stop)
        screen = Screen(session)
        # A crash would leave a core in the program's working directory.
        workdir = tempfile.TemporaryDirectory()
        self.addCleanup(workdir.cleanup)
        child_process.allow_core_files(self)
        program = Program(session, screen, "0", "200", "Gone", cwd=workdir.name)
        self.addCleanup(program.stop)
        program.wait_ready()

        session.end_server()
        self.addCleanup(session.remove_server_leftovers)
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
