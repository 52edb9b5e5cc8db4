"""The measurements, each on one program at a time, returning a figure or a reason.

A figure that cannot be taken is returned as NotTaken with the reason, never guessed.
"""

import statistics
import subprocess
import time

from Xlib import X, XK

import procstat
from xwatch import BUBBLE, BUBBLE_SIZE, LINE

START_TIMEOUT = 10.0
SETTLE = 0.5  # after start-up, before memory is read
QUIET = 0.3  # before a start, for the window manager to finish with the last programs


class NotTaken(Exception):
    pass


class Program:
    def __init__(self, name, path, has_bubble):
        self.name = name
        self.path = path
        self.has_bubble = has_bubble

    def start(self, session, position, log):
        return subprocess.Popen(
            [self.path, "0", str(position), "Bench"],
            env=session.env(),
            stdout=log,
            stderr=log,
            stdin=subprocess.DEVNULL,
        )


def stop(procs):
    for p in procs:
        if p.poll() is None:
            p.terminate()
    for p in procs:
        try:
            p.wait(5)
        except subprocess.TimeoutExpired:
            p.kill()
            p.wait()


def startup_done(watcher, program, pid):
    kind = BUBBLE if program.has_bubble else LINE
    return watcher.shown_at(pid, kind) is not None and watcher.shown_at(pid, LINE) is not None


def start_one(watcher, session, program, position, log):
    """Starts the program; returns the process and its exec -> line / bubble times (s)."""
    watcher.drain(QUIET)  # read what earlier programs left, so no backlog delays the clock
    t0 = time.perf_counter()
    proc = program.start(session, position, log)
    watcher.follow(proc.pid)
    watcher.wait_until(
        lambda: startup_done(watcher, program, proc.pid) or proc.poll() is not None, START_TIMEOUT
    )
    line = watcher.shown_at(proc.pid, LINE)
    bubble = watcher.shown_at(proc.pid, BUBBLE)
    times = {
        "map": line - t0 if line else NotTaken("the line was not shown within 10 s"),
        "bubble": (bubble - t0 if bubble else NotTaken("the bubble was not shown within 10 s"))
        if program.has_bubble
        else NotTaken("has no bubble"),
    }
    if proc.poll() is not None:
        reason = NotTaken(f"the program exited with status {proc.returncode}")
        times = {k: (v if not isinstance(v, NotTaken) else reason) for k, v in times.items()}
    return proc, times


def memory(pid):
    kib = procstat.memory_kib(pid)
    return {"rss": kib["rss"] / 1024, "private": kib["private"] / 1024}


def ensure_focus(watcher, line, pid):
    """Whether the line held the keyboard focus by itself (it, or a window of its process
    that hands it the keys: the X11 backend's application window); gives it the focus if
    not."""
    if watcher.focus() == line or watcher.pid_of(watcher.focus()) == pid:
        return True
    line.set_input_focus(X.RevertToParent, X.CurrentTime)
    watcher.d.sync()
    return False


def key_latency(watcher, line, presses, step=10):
    """Median time (s) from an XTest arrow press to the ConfigureNotify at the new place."""
    line.change_attributes(event_mask=X.StructureNotifyMask | X.VisibilityChangeMask)
    watcher.d.sync()
    watcher.drain(0.05)
    keys = [watcher.keycode(XK.string_to_keysym(k)) for k in ("Down", "Up")]
    samples = []
    for i in range(presses):
        _, y0 = watcher.root_position(line)
        t0 = time.perf_counter()
        watcher.press_key(keys[i % 2])
        arrived = _line_at(watcher, line, y0 + (step if i % 2 == 0 else -step), t0 + 2.0)
        if arrived is None:
            raise NotTaken(f"press {i + 1} did not move the line by {step} px within 2 s")
        samples.append(arrived - t0)
        watcher.drain(0.002)  # let the program finish with this key (its bubble follows)
    return statistics.median(samples)


def _first_event(watcher, deadline, matches):
    """The first event that `matches`, with the time it was read; None at the deadline."""
    while True:
        got = watcher.next_event(deadline)
        if got is None or matches(got[0]):
            return got


def _line_at(watcher, line, y, deadline):
    """The time of the line's ConfigureNotify at root `y` (a window manager's synthetic one
    gives root coordinates; a real one, the parent's), or None at the deadline."""
    got = _first_event(
        watcher,
        deadline,
        lambda e: e.type == X.ConfigureNotify
        and e.window == line
        and (e.y if e.send_event else watcher.root_position(line)[1]) == y,
    )
    return None if got is None else got[1]


def wait_quiet(pid, quiet=0.2, limit=3.0):
    """Waits until the process has used no CPU for `quiet` seconds."""
    end = time.perf_counter() + limit
    last = procstat.cpu_seconds(pid)
    while time.perf_counter() < end:
        time.sleep(quiet)
        now = procstat.cpu_seconds(pid)
        if now == last:
            return
        last = now


def drag_cost(watcher, pid, line, motions):
    """CPU seconds of the process per 1,000 pointer motions of a left-button drag along
    its axis: half of them down 1 px each, half back up."""
    x = watcher.width // 2
    _, y0 = watcher.root_position(line)
    watcher.move_pointer(x, y0 + 1)
    watcher.d.sync()
    wait_quiet(pid)
    before = procstat.cpu_seconds(pid)
    watcher.button(True)
    watcher.d.sync()
    half = motions // 2
    moved = False
    for i in range(motions):
        offset = i + 1 if i < half else motions - i - 1
        watcher.move_pointer(x, y0 + 1 + offset)
        watcher.d.sync()
        time.sleep(0.001)
        if i == half - 1:
            # Midway the line must stand `half` px lower, or the drag did nothing.
            moved = watcher.wait_until(lambda: watcher.root_position(line)[1] == y0 + half, 1.0)
    watcher.button(False)
    watcher.d.sync()
    wait_quiet(pid)
    spent = procstat.cpu_seconds(pid) - before
    watcher.move_pointer(watcher.width - 1, watcher.height - 1)  # off every window
    watcher.d.sync()
    if not moved:
        raise NotTaken("the drag did not move the line")
    return spent * 1000 / motions


def _family(pid):
    """The process and its children (the X11 program shows its menu from a helper)."""
    try:
        with open(f"/proc/{pid}/task/{pid}/children") as f:
            return {pid, *(int(c) for c in f.read().split())}
    except OSError:
        return {pid}


def menu_latency(watcher, pid, bubble, opens):
    """Seconds from the release of a right click on the bubble to the MapNotify of the
    menu's window, for each of `opens` menus (Escape closes each)."""
    escape = watcher.keycode(XK.string_to_keysym("Escape"))
    samples = []
    for i in range(opens):
        t0 = _right_click(watcher, bubble)
        got = _first_event(
            watcher,
            t0 + 10.0,
            lambda e: e.type == X.MapNotify
            and e.window != bubble
            and watcher.pid_of(e.window) in _family(pid),
        )
        if got is None:
            raise NotTaken(f"menu {i + 1} was not shown within 10 s")
        samples.append(got[1] - t0)
        watcher.press_key(escape)
        watcher.move_pointer(watcher.width - 1, watcher.height - 1)
        watcher.d.sync()
        watcher.drain(0.3)
    return samples


def _right_click(watcher, bubble):
    """A right click on the middle of the bubble, held 50 ms (the X11 program readies its
    helper on the press; the menu opens on the release); returns the time of the release."""
    x, y = watcher.root_position(bubble)
    watcher.move_pointer(x + BUBBLE_SIZE[0] // 2, y + BUBBLE_SIZE[1] // 2)
    watcher.button(True, 3)
    watcher.d.sync()
    watcher.drain(0.05)
    t0 = time.perf_counter()
    watcher.button(False, 3)
    watcher.d.flush()
    return t0


def _keys(watcher, *names):
    for name in names:
        watcher.press_key(watcher.keycode(XK.string_to_keysym(name)))


def _mapped(watcher, family, override, deadline):
    """The next window of the process family mapped, an override-redirect one (a menu) or a
    managed one (a prompt: its frame's map, with openbox); None at the deadline."""

    def client(event):
        return watcher.client_in.get(event.window.id, event.window)

    got = _first_event(
        watcher,
        deadline,
        lambda e: e.type == X.MapNotify
        and e.override == override
        and watcher.pid_of(client(e)) in family,
    )
    return None if got is None else client(got[0])


def _grabbed_from(watcher, focused, deadline):
    """Whether another client grabbed the keyboard from `focused` (its FocusOut in grab
    mode: a menu now takes the keys) before the deadline."""
    return (
        _first_event(
            watcher,
            deadline,
            lambda e: e.type == X.FocusOut and e.mode == X.NotifyGrab and e.window == focused,
        )
        is not None
    )


def prompt_latency(watcher, pid, bubble, line, values):
    """Seconds from the XTest press of Return in the typed-coordinate prompt to the line's
    ConfigureNotify at the typed y, for each value of `values` in turn. Each prompt is
    reached with the keyboard through the menu ("Переместить в" -> "Куда скажут"), each
    key sent once the window that takes it is there (the menu holding the keyboard, its
    submenu mapped, the prompt mapped and focused)."""
    mask = X.StructureNotifyMask | X.VisibilityChangeMask | X.FocusChangeMask
    line.change_attributes(event_mask=mask)
    samples = []
    for i, value in enumerate(values):
        focused = watcher.focus()  # the line or its application window
        focused.change_attributes(event_mask=mask)
        deadline = _right_click(watcher, bubble) + 10.0
        grabbed = _grabbed_from(watcher, focused, deadline)
        family = _family(pid)
        _keys(watcher, "Down", "Down", "Right")
        if not grabbed or _mapped(watcher, family, True, deadline) is None:
            raise NotTaken(f"menu {i + 1} or its submenu did not open within 10 s")
        _keys(watcher, "Down", "Down", "Down", "Return")
        prompt = _mapped(watcher, family, False, deadline)
        if prompt is None:
            raise NotTaken(f"prompt {i + 1} was not shown within 10 s")
        prompt.change_attributes(event_mask=mask)
        watcher.d.sync()
        if not watcher.wait_until(lambda: watcher.focus() == prompt, 10.0):
            raise NotTaken(f"prompt {i + 1} did not take the focus within 10 s")
        _keys(watcher, *str(value))  # the field's value is selected: typing replaces it
        t0 = time.perf_counter()
        _keys(watcher, "Return")
        moved = _line_at(watcher, line, value, t0 + 10.0)
        if moved is None:
            raise NotTaken(f"prompt {i + 1} did not move the line to y={value} within 10 s")
        samples.append(moved - t0)
        # The line takes the keyboard back before the next menu is opened on it.
        watcher.wait_until(
            lambda: watcher.focus() != prompt and watcher.pid_of(watcher.focus()) == pid, 10.0
        )
        watcher.drain(QUIET)
    return samples


def idle_switches(procs, seconds):
    """Context switches of each whole process over `seconds` of idleness."""
    before = {p.pid: procstat.context_switches(p.pid) for p in procs}
    time.sleep(seconds)
    return {
        p.pid: procstat.switches_between(before[p.pid], procstat.context_switches(p.pid))
        for p in procs
    }


def start_lines(watcher, session, program, places, log, procs):
    """Starts a line at each of `places` back to back, appending each to `procs` (the
    caller stops them), and waits until all have finished starting. Returns exec of the
    first -> the last line viewable (s)."""
    t0 = time.perf_counter()
    for y in places:
        procs.append(program.start(session, y, log))
        watcher.follow(procs[-1].pid)
    pids = [p.pid for p in procs]
    if not watcher.wait_until(
        lambda: all(watcher.shown_at(pid, LINE) for pid in pids), START_TIMEOUT * 3
    ):
        missing = sum(1 for pid in pids if not watcher.shown_at(pid, LINE))
        raise NotTaken(f"{missing} of {len(pids)} lines were not shown within 30 s")
    mapped = max(watcher.shown_at(pid, LINE) for pid in pids) - t0
    watcher.wait_until(
        lambda: all(startup_done(watcher, program, pid) for pid in pids), START_TIMEOUT
    )
    watcher.drain(SETTLE)
    return mapped


def many_at_once(watcher, session, program, count, log):
    """Starts `count` lines at once: exec -> all mapped (s), and the median private
    memory (MiB) of one of them once all have finished starting."""
    watcher.drain(QUIET)
    procs = []
    try:
        places = [20 + 40 * i for i in range(count)]
        mapped = start_lines(watcher, session, program, places, log, procs)
        private = statistics.median(procstat.memory_kib(p.pid)["private"] for p in procs) / 1024
        return mapped, private
    finally:
        stop(procs)
        for p in procs:
            watcher.forget(p.pid)
