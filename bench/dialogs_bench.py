"""The context menu and the prompt in guideline-dialogs, on a private Xvfb with openbox.

Through its client, driven by tests/e2e's dialog_driver standing in for the line (which keeps
its helper for its life), per use: right click -> the menu's window mapped; Escape -> the
answer back in the caller; a left click -> the prompt mapped; Return -> the answer back. The
first use and the later ones (the helper parked in between) are reported apart, and the
parked helper's memory.

With the program itself (build/linux/guideline), whose helper leaves once it has had nothing
to show for a while: right click on the bubble -> the menu mapped, for menus opened after
the helper has left ("cold": it starts on the press) and soon after the last one ("warm"),
the helper's CPU time from its start to its first menu, when it leaves after the last
dialog, and the private dirty memory of the line and its helper at rest, while the helper
is there and after it has left.

--fonts dejavu restricts fontconfig to DejaVu.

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
import procstat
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


def private_dirty_kib(pids):
    """Private_Dirty of these processes together, in KiB (one that has ended counts 0)."""
    total = 0
    for pid in pids:
        try:
            with open(f"/proc/{pid}/smaps_rollup") as f:
                total += sum(int(line.split()[1]) for line in f if line.startswith("Private_Dirty"))
        except (FileNotFoundError, ProcessLookupError):
            pass
    return total


def children(pid):
    with open(f"/proc/{pid}/task/{pid}/children") as f:
        return [int(c) for c in f.read().split()]


def bubble_of(desktop, pid, timeout=10.0):
    """The program's bubble: its small viewable window (the line spans the screen)."""
    atom = desktop.x.intern_atom("_NET_WM_PID")
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        for w in desktop.root.query_tree().children:
            p = w.get_full_property(atom, X.AnyPropertyType)
            if not p or p.value[0] != pid:
                continue
            g = w.get_geometry()
            if 10 < g.width < 200 and w.get_attributes().map_state == X.IsViewable:
                return w
        time.sleep(0.05)
    raise RuntimeError("no bubble")


def bench_line(desktop, program, cold, warm, figures):
    """The program's menus, `cold` of them each after its helper has left and `warm` soon
    after the last, and the memory of the line and its helper around them."""
    proc = subprocess.Popen(
        [program, "0", "200", "Bench"],
        env=desktop.env,
        stdout=subprocess.DEVNULL,
        stderr=subprocess.DEVNULL,
    )
    try:
        bubble = bubble_of(desktop, proc.pid)
        time.sleep(1.0)  # settled: its first paints and the window manager's work done
        x, y, w, h = desktop.rect(bubble)
        resting = private_dirty_kib([proc.pid])
        figures.setdefault(("line at rest, private dirty", "KiB"), []).append(resting)
        for use in range(cold + warm):
            kind = "cold" if use < cold else "warm"
            focused = desktop.x.get_input_focus().focus
            focused.change_attributes(event_mask=X.FocusChangeMask)
            desktop.drain()
            t0 = desktop.click(x + w // 2, y + h // 2, 3)
            mapped, _ = desktop.open_menu(focused)
            helper = children(proc.pid)
            figures.setdefault(("program menu map", kind), []).append(mapped - t0)
            if kind == "cold":
                figures.setdefault(("helper CPU, start to first menu", "ms"), []).append(
                    procstat.cpu_seconds(helper[0])
                )
            desktop.key("Escape")
            closed = time.perf_counter()
            time.sleep(0.3)  # the grab lets go
            with_helper = private_dirty_kib([proc.pid, *helper])
            figures.setdefault(("line + parked helper, private dirty", "KiB"), []).append(
                with_helper
            )
            if kind == "warm" and use + 1 < cold + warm:
                continue
            # Until the helper has left: how long after the menu closed, and what is left.
            while children(proc.pid) and time.perf_counter() - closed < 15:
                time.sleep(0.05)
            figures.setdefault(("helper gone after the menu closed", "s"), []).append(
                time.perf_counter() - closed
            )
            figures.setdefault(("line, helper gone, private dirty", "KiB"), []).append(
                private_dirty_kib([proc.pid, *children(proc.pid)])
            )
            desktop.drain()
    finally:
        proc.terminate()
        proc.wait()


def main():
    global HOLD
    p = argparse.ArgumentParser(description=__doc__)
    p.add_argument("--driver", default=os.path.join(ROOT, "build/linux/dialog_driver"))
    p.add_argument("--program", default=os.path.join(ROOT, "build/linux/guideline"))
    p.add_argument("--uses", type=int, default=6)
    p.add_argument("--runs", type=int, default=3)
    p.add_argument("--cold", type=int, default=3, help="the program's menus after its helper left")
    p.add_argument("--fonts", choices=fonts.CHOICES, default="all")
    p.add_argument("--hold", type=float, default=0.08, help="seconds a click is held")
    args = p.parse_args()
    HOLD = args.hold
    figures = {}
    for run in range(args.runs):
        with bench_session(1280, 1024, args.fonts) as session:
            faces = fonts.faces(session.env())
            bench_helper(Desktop(session), args.driver, args.uses, figures)
            bench_line(Desktop(session), args.program, args.cold, args.uses, figures)
    print(
        f"fonts: {args.fonts} ({faces} faces); {args.runs} runs of "
        f"{args.uses} uses; clicks held {HOLD * 1000:.0f} ms; median (min-max), ms unless said;"
        f" load average {os.getloadavg()[0]:.1f} on {os.cpu_count()} CPUs"
    )
    scales = {"MiB": 1, "KiB": 1, "s": 1}
    for (what, kind), values in sorted(figures.items()):
        v = [x * scales.get(kind, 1000) for x in values]
        print(f"| {what} | {kind} | {statistics.median(v):.1f} ({min(v):.1f}-{max(v):.1f}) |")


if __name__ == "__main__":
    main()
