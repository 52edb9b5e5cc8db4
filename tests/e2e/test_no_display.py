"""Without an X display the program says so in one line and ends with status 1."""

import os
import subprocess
import unittest

from e2e_fixture import BACKEND, PROGRAM

def unused_display():
    """A display number with no server: servers started with -displayfd take any free
    number, so none is reserved."""
    return next(n for n in range(69, 1000) if not os.path.exists(f"/tmp/.X11-unix/X{n}")
                and not os.path.exists(f"/tmp/.X{n}-lock"))


class NoDisplay(unittest.TestCase):
    def test_missing_or_unreachable_display_gives_status_1_and_one_line(self):
        unused = unused_display()
        base = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY")}
        cases = [("unset", base), ("unreachable", dict(base, DISPLAY=f":{unused}"))]
        for name, env in cases:
            with self.subTest(display=name):
                result = subprocess.run(BACKEND.command(PROGRAM) + ["0", "200", "Top"],
                                        env=env, capture_output=True, timeout=20)
                self.assertEqual(result.returncode, 1)
                self.assertEqual(result.stderr.decode(),
                                 "guideline: cannot open the X display; set DISPLAY\n")
                self.assertEqual(result.stdout, b"")


if __name__ == "__main__":
    unittest.main()
