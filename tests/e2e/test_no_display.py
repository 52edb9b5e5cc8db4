"""Without an X display the program says so in one line and ends with status 1."""

import os
import subprocess
import unittest

from e2e_fixture import BACKEND, PROGRAM

UNUSED_DISPLAY = 69  # no suite starts a server here


class NoDisplay(unittest.TestCase):
    def test_missing_or_unreachable_display_gives_status_1_and_one_line(self):
        self.assertFalse(os.path.exists(f"/tmp/.X11-unix/X{UNUSED_DISPLAY}"),
                         f"a server runs on :{UNUSED_DISPLAY}")
        base = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY")}
        cases = [("unset", base), ("unreachable", dict(base, DISPLAY=f":{UNUSED_DISPLAY}"))]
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
