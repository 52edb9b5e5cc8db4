"""What each way of hearing that a line may be covered would cost an idle line, measured
before the line's keep-above design was chosen: one X connection per design, each
selecting what that design would select, counts the events it receives and the times it
wakes (reads after a sleep) while another window moves 1,000 times away from a line, while
100 windows are mapped away from it, and while 10 windows are mapped across it.

Designs: the root's SubstructureNotify (every top-level window's map, move and restack),
the root's PropertyNotify (the manager's _NET_CLIENT_LIST_STACKING among the root's
properties), and VisibilityNotify of an override-redirect window where the line lies.
(Restack events of the line's siblings alone cannot be selected: a client hears of a new
top-level window only through the root's SubstructureNotify. One watcher shared by all
lines receives what the first design receives, once per display instead of once per
line.) Run it on Debian's /usr/bin/python3: bench/keep_above_designs.py [--compositor]
"""

import argparse
import select
import threading
import time

from Xlib import X
from Xlib import display as xdisplay

from bystander import LINE_Y, Windows
from bench_session import bench_session
from xwatch import Watcher

DESIGNS = {
    "root SubstructureNotify": "substructure",
    "root PropertyNotify (_NET_CLIENT_LIST_STACKING)": "property",
    "VisibilityNotify of the line": "visibility",
}


class Listener(threading.Thread):
    """One connection that selects what a design selects and counts what reaches it."""

    def __init__(self, name, kind):
        super().__init__(daemon=True)
        self.d = xdisplay.Display(name)
        self.kind = kind
        root = self.d.screen().root
        self.stacking = self.d.intern_atom("_NET_CLIENT_LIST_STACKING")
        if kind == "substructure":
            root.change_attributes(event_mask=X.SubstructureNotifyMask)
        elif kind == "property":
            root.change_attributes(event_mask=X.PropertyChangeMask)
        elif kind == "visibility":
            screen = self.d.screen()
            self.line = root.create_window(
                0,
                LINE_Y,
                screen.width_in_pixels,
                3,
                0,
                screen.root_depth,
                override_redirect=True,
                event_mask=X.VisibilityChangeMask,
            )
            self.line.map()
        self.d.sync()
        while self.d.pending_events():
            self.d.next_event()
        self.events = self.wakes = self.relevant = 0
        self.running = True

    def run(self):
        while self.running:
            ready, _, _ = select.select([self.d.fileno()], [], [], 0.1)
            if not ready and not self.d.pending_events():
                continue
            self.wakes += 1
            while self.d.pending_events():
                event = self.d.next_event()
                self.events += 1
                if self.kind != "property" or event.atom == self.stacking:
                    self.relevant += 1

    def take(self):
        counts = (self.wakes, self.events, self.relevant)
        self.wakes = self.events = self.relevant = 0
        return counts


def scenario(watcher, listeners):
    windows = Windows(watcher)
    results = {}
    try:
        mover = windows.make(600, 500, 200, 200, 0x3060A0)
        watcher.drain(0.5)
        for listener in listeners.values():
            listener.take()
        for i in range(1000):
            mover.configure(x=400 + i % 200, y=500)
            watcher.d.flush()
            time.sleep(0.001)
            watcher.drain()
        watcher.drain(0.5)
        results["another window moved 1,000 times"] = {k: v.take() for k, v in listeners.items()}
        for i in range(100):
            windows.make(20 + (i % 20) * 60, 400 + (i // 20) * 100, 40, 40, 0x208040)
            watcher.d.flush()
            time.sleep(0.005)
            watcher.drain()
        watcher.drain(0.5)
        results["100 windows mapped away"] = {k: v.take() for k, v in listeners.items()}
        for i in range(10):
            windows.make(100 + i * 100, LINE_Y - 20, 60, 60, 0xA02020)
            watcher.d.flush()
            time.sleep(0.05)
            watcher.drain()
        watcher.drain(0.5)
        results["10 windows mapped across"] = {k: v.take() for k, v in listeners.items()}
    finally:
        windows.close()
    return results


def main():
    p = argparse.ArgumentParser(description=__doc__)
    p.add_argument("--compositor", action="store_true", help="with xcompmgr running")
    args = p.parse_args()
    with bench_session(1280, 1024, "all") as session:
        if args.compositor:
            session.start_compositor()
        watcher = Watcher(session.name)
        listeners = {label: Listener(session.name, kind) for label, kind in DESIGNS.items()}
        for listener in listeners.values():
            listener.start()
        try:
            results = scenario(watcher, listeners)
        finally:
            for listener in listeners.values():
                listener.running = False
                listener.join()
        print("| design | " + " | ".join(results) + " |")
        print("|---|" + "---|" * len(results))
        for label in DESIGNS:
            cells = []
            for counts in results.values():
                wakes, events, relevant = counts[label]
                cells.append(f"{wakes} wakes, {events} events ({relevant} relevant)")
            print(f"| {label} | " + " | ".join(cells) + " |")


if __name__ == "__main__":
    main()
