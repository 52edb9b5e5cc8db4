"""What an idle line costs while other windows come and go: its wake-ups (voluntary
context switches of its process) while another window moves, while windows are mapped
away from it, for each window mapped across it, and each time another client puts it under
the windows that cross it, which it must rise above again."""

import time

from Xlib import X, Xutil, error

import procstat
from measure import NotTaken, wait_quiet

LINE_Y = 200  # where the idle line lies
COVER_SIZE = 60


class Windows:
    """Managed windows of the bench's own, each exactly where asked (a user-specified
    position, which openbox honours over its placement)."""

    def __init__(self, watcher):
        self.watcher = watcher
        self.made = []

    def make(self, x, y, width, height, pixel):
        screen = self.watcher.d.screen()
        w = self.watcher.root.create_window(
            x,
            y,
            width,
            height,
            0,
            screen.root_depth,
            background_pixel=pixel,
            event_mask=X.StructureNotifyMask,
        )
        w.set_wm_normal_hints(
            flags=Xutil.USPosition | Xutil.USSize, x=x, y=y, width=width, height=height
        )
        w.set_wm_name("bench window")
        w.map()
        self.made.append(w)
        return w

    def close(self):
        for w in self.made:
            w.destroy(onerror=error.CatchError())
        self.watcher.d.sync()
        self.made = []


def _mapped(watcher, w, timeout=5.0):
    """Waits until openbox has managed and mapped `w` (its own MapNotify)."""
    return watcher.wait_until(lambda: w.get_attributes().map_state == X.IsViewable, timeout)


def _on_top(watcher, line, cover):
    """Whether the line lies above `cover`'s frame among the root's children."""
    frame = cover
    while True:
        tree = frame.query_tree()
        if tree.parent.id == watcher.root.id:
            break
        frame = tree.parent
    order = [c.id for c in watcher.root.query_tree().children]
    return line.id in order and order.index(line.id) > order.index(frame.id)


def wake_ups(watcher, pid, line, motions, mapped, covers):
    """The idle line's wake-ups while another window moves `motions` times away from it,
    while `mapped` windows are mapped away from it, per window of `covers` mapped across
    it, and per time (`covers` times) that another client lowers it under them; with how
    many covers lay under it and how many times it rose above them all again."""
    if line is None:
        raise NotTaken("the line was not shown")
    windows = Windows(watcher)
    figures = {}
    try:
        mover = windows.make(600, 500, 200, 200, 0x3060A0)
        if not _mapped(watcher, mover):
            raise NotTaken("the moving window was not mapped within 5 s")
        watcher.drain(0.3)
        wait_quiet(pid)
        before = procstat.voluntary_switches(pid)
        for i in range(motions):
            offset = i % 200 if (i // 200) % 2 == 0 else 199 - i % 200
            mover.configure(x=400 + offset, y=500)
            watcher.d.flush()
            time.sleep(0.001)
            watcher.drain()
        watcher.d.sync()
        watcher.drain(0.3)
        figures["moved"] = procstat.voluntary_switches(pid) - before

        before = procstat.voluntary_switches(pid)
        for i in range(mapped):
            windows.make(20 + (i % 20) * 60, 400 + (i // 20) * 100, 40, 40, 0x208040)
            watcher.d.flush()
            time.sleep(0.005)
            watcher.drain()
        watcher.d.sync()
        watcher.drain(0.5)
        figures["mapped"] = procstat.voluntary_switches(pid) - before

        # Windows mapped across the line: openbox keeps the windows it manages under it.
        before = procstat.voluntary_switches(pid)
        covering = []
        for i in range(covers):
            covering.append(
                windows.make(100 + i * 100, LINE_Y - 20, COVER_SIZE, COVER_SIZE, 0xA02020)
            )
            if not _mapped(watcher, covering[-1]):
                raise NotTaken(f"cover {i + 1} was not mapped within 5 s")
        watcher.drain(0.3)
        figures["per cover"] = (procstat.voluntary_switches(pid) - before) / max(covers, 1)
        figures["covers under"] = sum(_on_top(watcher, line, c) for c in covering)
        # Another client lowers the line under the windows that cross it: it rises again.
        before = procstat.voluntary_switches(pid)
        risen = 0
        for _ in range(covers):
            line.configure(stack_mode=X.Below)
            watcher.d.sync()
            on_top = False
            deadline = time.perf_counter() + 2.0
            while not on_top and time.perf_counter() < deadline:
                watcher.drain(0.01)
                on_top = all(_on_top(watcher, line, c) for c in covering)
            risen += on_top
        watcher.drain(0.3)
        figures["per lowering"] = (procstat.voluntary_switches(pid) - before) / max(covers, 1)
        figures["risen"] = risen
    finally:
        windows.close()
    return figures
