"""The child processes of a suite (servers, window managers, the program): each dies with
the suite, and each is stopped by its process id, asked first and then forced."""

import ctypes
import signal
import subprocess


def die_with_parent():
    """Run in each child: it gets SIGTERM if the suite itself is killed (a CTest timeout)."""
    PR_SET_PDEATHSIG = 1
    ctypes.CDLL("libc.so.6", use_errno=True).prctl(PR_SET_PDEATHSIG, signal.SIGTERM)


def stop(proc, grace=5):
    """Ends `proc` unless it has ended already: SIGTERM, and SIGKILL after `grace` seconds."""
    if proc is None or proc.poll() is not None:
        return
    proc.terminate()
    try:
        proc.wait(grace)
    except subprocess.TimeoutExpired:
        proc.kill()
        proc.wait()
