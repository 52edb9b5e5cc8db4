"""Waiting for what the program, the window manager and the X server do: each helper polls
a probe every 20 ms until it gives what is wanted or the time is up."""

import time


def eventually(probe, expected, timeout=3.0):
    """Polls `probe` until it returns `expected` or the time is up; returns its last value."""
    deadline = time.monotonic() + timeout
    while True:
        value = probe()
        if value == expected or time.monotonic() > deadline:
            return value
        time.sleep(0.02)


def changed(probe, old, timeout=3.0):
    """Polls `probe` until it returns something not in `old` or the time is up; returns its
    last value."""
    deadline = time.monotonic() + timeout
    while True:
        value = probe()
        if value not in old or time.monotonic() > deadline:
            return value
        time.sleep(0.02)


def steady(probe, quiet=0.3, timeout=5.0):
    """Polls `probe` until it has returned the same value for `quiet` seconds (the program
    has stopped changing it) and returns that; fails after `timeout` seconds."""
    deadline = time.monotonic() + timeout
    last, since = probe(), time.monotonic()
    while time.monotonic() - since < quiet:
        if time.monotonic() > deadline:
            raise AssertionError(f"timed out waiting for a steady value: still changing, {last}")
        time.sleep(0.02)
        value = probe()
        if value != last:
            last, since = value, time.monotonic()
    return last


def wait_until(condition, timeout=5.0, what="condition"):
    """Polls `condition` until it is true; fails after `timeout` seconds, naming `what` (a
    text, or a function that describes the state at that moment)."""
    deadline = time.monotonic() + timeout
    while not condition():
        if time.monotonic() > deadline:
            raise AssertionError(f"timed out waiting for {what() if callable(what) else what}")
        time.sleep(0.02)
