"""Without an X display the program says so in one line and ends with status 1."""

import contextlib
import os
import socket
import subprocess
import unittest

from backends import BACKEND, PROGRAM


@contextlib.contextmanager
def unreachable_display():
    """A display number that this test holds while it runs: its local socket (abstract,
    which other servers on the machine and chroots share) and its TCP port are bound but
    not listening, so a connection there is refused and no X server can take it meanwhile."""
    for number in range(200, 1000):
        held = []
        try:
            if os.path.exists(f"/tmp/.X11-unix/X{number}"):
                continue
            local = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
            held.append(local)
            local.bind(f"\0/tmp/.X11-unix/X{number}")
            tcp = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
            held.append(tcp)
            tcp.bind(("127.0.0.1", 6000 + number))
        except OSError:  # in use
            for s in held:
                s.close()
            continue
        try:
            yield number
        finally:
            for s in held:
                s.close()
        return
    raise RuntimeError("no free display number from :200 to :999")


class NoDisplay(unittest.TestCase):
    def test_missing_or_unreachable_display_gives_status_1_and_one_line(self):
        base = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY")}
        with unreachable_display() as number:
            cases = [("unset", base), ("unreachable", dict(base, DISPLAY=f":{number}"))]
            for name, env in cases:
                with self.subTest(display=name):
                    result = subprocess.run(
                        BACKEND.command(PROGRAM) + ["0", "200", "Top"],
                        env=env,
                        capture_output=True,
                        timeout=20,
                    )
                    self.assertEqual(result.returncode, 1)
                    self.assertEqual(
                        result.stderr.decode(),
                        "guideline: cannot open the X display; set DISPLAY\n",
                    )
                    self.assertEqual(result.stdout, b"")


if __name__ == "__main__":
    unittest.main()
