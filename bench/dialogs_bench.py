"""The context menu and the prompt in guideline-dialogs (through its client, driven by
tests/e2e's dialog_driver standing in for the line), on a private Xvfb with openbox.

Per use: right click -> the menu's window mapped; Escape -> the answer back in the caller;
a left click -> the prompt mapped; Return -> the answer
back. The first use and the later ones (the helper parked in between) are reported apart,
and the parked helper's memory. --fonts dejavu restricts fontconfig to DejaVu.

/usr/bin/python3 bench/dialogs_bench.py [--uses 6] [--runs 3] [--fonts all|dejavu]
"""

import argparse
import os
import select
import statistics
import subprocess
import time

from Xlib import X, XK
from Xlib.ext import xtest

import fonts
from bench_session import bench_session


ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
HOLD = 0.08  # seconds between press and release; --hold


class Desktop:
    """The events of a started session (bench_session) on the root, and real input there."""

    def __init__(self, session):
        self.env = session.env()
        self.x = session.x
        self.root = self.x.screen().root
        self.root.change_attributes(event_mask=X.SubstructureNotifyMask)
        self.x.sync()

    def drain(self):
        while self.x.pending_events():
            self.x.next_event()

    def wait_map(self, timeout=10.0, override_redirect=None):
        """The time of the next MapNotify on the root (of a top-level or frame)."""
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            while self.x.pending_events():
                e = self.x.next_event()
                if e.type == X.MapNotify and (
                    override_redirect is None or e.override == override_redirect
                ):
                    return time.perf_counter(), e.window
            select.select([self.x.fileno()], [], [], 0.05)
        raise RuntimeError("no window mapped")

    def key(self, name):
        code = self.x.keysym_to_keycode(XK.string_to_keysym(name))
        xtest.fake_input(self.x, X.KeyPress, code)
        xtest.fake_input(self.x, X.KeyRelease, code)
        self.x.sync()

    def click(self, x, y, button):
        """A click held HOLD seconds, as a hand clicks; returns the time of the release, on
        which both programs open their menu."""
        xtest.fake_input(self.x, X.MotionNotify, x=x, y=y)
        xtest.fake_input(self.x, X.ButtonPress, button)
        self.x.sync()
        time.sleep(HOLD)
        xtest.fake_input(self.x, X.ButtonRelease, button)
        self.x.sync()
        return time.perf_counter()

    def open_menu(self, focused, timeout=10.0):
        """After a right click: (time the menu was mapped, its window), once the menu also
        holds the keyboard (the focused window's FocusOut in grab mode): from then on it
        takes the keys. Polling the grab from here instead could make the menu's own grab
        fail."""
        deadline = time.monotonic() + timeout
        mapped = grabbed = None
        while time.monotonic() < deadline and (mapped is None or not grabbed):
            while self.x.pending_events():
                e = self.x.next_event()
                if e.type == X.MapNotify and e.override and mapped is None:
                    mapped = (time.perf_counter(), e.window)
                elif e.type == X.FocusOut and e.window == focused and e.mode == X.NotifyGrab:
                    grabbed = True
            select.select([self.x.fileno()], [], [], 0.05)
        if mapped is None or not grabbed:
            raise RuntimeError("no menu holding the keyboard")
        return mapped

    def rect(self, window):
        g = window.get_geometry()
        o = self.root.translate_coords(window, 0, 0)
        return o.x, o.y, g.width, g.height


def read_answer(proc, timeout=10.0):
    ready, _, _ = select.select([proc.stdout], [], [], timeout)
    if not ready:
        raise RuntimeError("no answer")
    line = proc.stdout.readline()
    proc.stdout.readline()  # "watched <n>"
    return time.perf_counter(), line.decode().strip()


def window_of_pid(desktop, pid):
    atom = desktop.x.intern_atom("_NET_WM_PID")

    def walk(w, depth):
        for c in w.query_tree().children:
            p = c.get_full_property(atom, X.AnyPropertyType)
            if p and p.value[0] == pid:
                return c
            if depth:
                found = walk(c, depth - 1)
                if found:
                    return found
        return None

    return walk(desktop.root, 2)


def bench_helper(desktop, driver, uses, figures):
    """Menu then prompt from one driver each, `uses` times; the helper is fresh at the first."""
    proc = subprocess.Popen(
        [driver, "menu", str(uses + 1)], env=desktop.env, stdout=subprocess.PIPE, bufsize=0
    )
    proc.stdout.readline()  # ready
    win = window_of_pid(desktop, proc.pid)
    x, y, w, h = desktop.rect(win)
    focused = win
    win.change_attributes(event_mask=X.FocusChangeMask)
    desktop.drain()
    for use in range(uses):
        t0 = desktop.click(x + w // 2, y + h // 2, 3)
        mapped, menu = desktop.open_menu(focused)
        desktop.key("Escape")
        t1 = time.perf_counter()
        answered, _ = read_answer(proc)
        kind = "first" if use == 0 else "later"
        figures.setdefault(("helper menu map", kind), []).append(mapped - t0)
        figures.setdefault(("helper menu answer", kind), []).append(answered - t1)
        time.sleep(0.2)  # the pointer grab lets go; no figure is taken across it
        desktop.drain()
    helper = [int(p) for p in open(f"/proc/{proc.pid}/task/{proc.pid}/children").read().split()]
    if helper:
        mem = procstat_memory(helper[0])
        figures.setdefault(("helper parked rss", "MiB"), []).append(mem[0])
        figures.setdefault(("helper parked private", "MiB"), []).append(mem[1])
    proc.kill()
    proc.wait()

    proc = subprocess.Popen(
        [driver, "prompt", "Новое имя линии", "Имя:", "Линия", "255", str(uses)],
        env=desktop.env,
        stdout=subprocess.PIPE,
        bufsize=0,
    )
    proc.stdout.readline()
    win = window_of_pid(desktop, proc.pid)
    x, y, w, h = desktop.rect(win)
    desktop.drain()
    for use in range(uses):
        t0 = desktop.click(x + w // 2, y + h // 2, 1)
        mapped, _ = desktop.wait_map(override_redirect=False)
        focus_wait(desktop, proc.pid)
        desktop.key("Return")
        t1 = time.perf_counter()
        answered, _ = read_answer(proc)
        kind = "first" if use == 0 else "later"
        figures.setdefault(("helper prompt map", kind), []).append(mapped - t0)
        figures.setdefault(("helper prompt answer", kind), []).append(answered - t1)
        time.sleep(0.2)
        desktop.drain()
    proc.kill()
    proc.wait()


def focus_wait(desktop, driver_pid):
    """Until the keyboard focus is in a window of the driver's helper (the prompt)."""
    atom = desktop.x.intern_atom("_NET_WM_PID")
    deadline = time.monotonic() + 5
    while time.monotonic() < deadline:
        helpers = open(f"/proc/{driver_pid}/task/{driver_pid}/children").read().split()
        focus = desktop.x.get_input_focus().focus
        try:
            prop = focus.get_full_property(atom, X.AnyPropertyType)
        except Exception:
            prop = None
        if prop and str(prop.value[0]) in helpers:
            return
        time.sleep(0.002)
    raise RuntimeError("the prompt never took the focus")


def procstat_memory(pid):
    rss = private = 0
    with open(f"/proc/{pid}/smaps_rollup") as f:
        for line in f:
            key, _, rest = line.partition(":")
            kib = int(rest.split()[0]) if rest.split() else 0
            if key == "Rss":
                rss = kib
            elif key in ("Private_Clean", "Private_Dirty"):
                private += kib
    return rss / 1024, private / 1024


def main():
    global HOLD
    p = argparse.ArgumentParser(description=__doc__)
    p.add_argument("--driver", default=os.path.join(ROOT, "build/linux/dialog_driver"))
    p.add_argument("--uses", type=int, default=6)
    p.add_argument("--runs", type=int, default=3)
    p.add_argument("--fonts", choices=fonts.CHOICES, default="all")
    p.add_argument("--hold", type=float, default=0.08, help="seconds a click is held")
    args = p.parse_args()
    HOLD = args.hold
    figures = {}
    for run in range(args.runs):
        with bench_session(1280, 1024, args.fonts) as session:
            faces = fonts.faces(session.env())
            bench_helper(Desktop(session), args.driver, args.uses, figures)
    print(
        f"fonts: {args.fonts} ({faces} faces); {args.runs} runs of "
        f"{args.uses} uses; clicks held {HOLD * 1000:.0f} ms; median (min-max), ms unless MiB"
    )
    for (what, kind), values in sorted(figures.items()):
        scale = 1 if kind == "MiB" else 1000
        v = [x * scale for x in values]
        print(f"| {what} | {kind} | {statistics.median(v):.1f} ({min(v):.1f}-{max(v):.1f}) |")


if __name__ == "__main__":
    main()
