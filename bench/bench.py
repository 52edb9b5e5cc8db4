"""Measures guideline (the Linux program, on X11 of our own, and any other build given with
--program) against the floor program, side by side and interleaved, under a private Xvfb
with openbox, and prints medians with min-max over the runs and each one's ratio to the
floor.

Run it through bench/run, which builds the floor and the Linux program first.
"""

import argparse
import os
import platform
import statistics
import sys
import time

import bystander
import fonts
import growth
import measure
from bench_session import bench_session
from measure import NotTaken, Program
from xwatch import BUBBLE, LINE, Watcher

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))

# (key, label, unit, scale from the measured value)
ROWS = [
    ("map", "start-up: exec -> line mapped and viewable", "ms", 1000),
    ("bubble", "start-up: exec -> bubble shown", "ms", 1000),
    ("rss", "memory of one line: RSS", "MiB", 1),
    ("private", "memory of one line: private (smaps_rollup)", "MiB", 1),
    ("extra", "private memory per extra line, 20 running", "MiB", 1),
    ("idle", "context switches in 10 s idle after the first tick", "", 1),
    ("latency", "arrow key -> ConfigureNotify at the new place (median of presses)", "ms", 1000),
    ("drag", "CPU time per 1,000 drag motions", "ms", 1000),
    ("drag composited", "CPU time per 1,000 drag motions, with xcompmgr", "ms", 1000),
    ("many", "20 lines started at once: exec -> all mapped", "ms", 1000),
    ("moved", "idle line's wake-ups while another window moves 1,000 times", "", 1),
    ("mapped", "idle line's wake-ups while 100 windows are mapped away from it", "", 1),
    ("per cover", "idle line's wake-ups per window mapped across it (10)", "", 1),
    ("covers under", "of those 10 windows, how many lie under the line", "", 1),
    ("per lowering", "idle line's wake-ups per time another client lowers it under them", "", 1),
    ("risen", "of 10 such times, how often the line rose above them all again", "", 1),
]
GROWTH = (1, 10, 50, 100)
GROWTH_ROWS = [
    ("mapped", "exec -> all mapped", "ms", 1000),
    ("private", "private memory of a line (median)", "MiB", 1),
    ("server cpu", "X server CPU time per line", "ms", 1000),
    ("pixmaps", "X server: pixmaps a line holds (X-Resource)", "KiB", 1),
    ("server private", "X server: private memory grown per line", "KiB", 1),
]
ROWS += [
    (f"{count} {key}", f"{count} lines at once: {label}", unit, scale)
    for count in GROWTH
    for key, label, unit, scale in GROWTH_ROWS
]
ROWS += [
    ("menu first", "right click -> first menu mapped", "ms", 1000),
    ("menu later", "right click -> later menus mapped (median of 4)", "ms", 1000),
    ("private after menus", "memory of one line: private, after its five menus", "MiB", 1),
    ("prompt first", "Enter in a prompt -> line moved, first prompt of a line", "ms", 1000),
    ("prompt later", "Enter in a prompt -> line moved, later prompts (median of 4)", "ms", 1000),
    (
        "private after prompts",
        "memory of one line: private, after its five menus and prompts",
        "MiB",
        1,
    ),
]
BYSTANDER_KEYS = ("moved", "mapped", "per cover", "covers under", "per lowering", "risen")
MENU_KEYS = ("menu first", "menu later", "private after menus")
PROMPT_KEYS = ("prompt first", "prompt later", "private after prompts")
PROMPTED = (400, 600, 400, 600, 400)  # the y typed into each prompt of a line
DEFAULT_PROGRAM = ("x11", os.path.join(ROOT, "build/linux/guideline"))


def named_program(text):
    name, sep, path = text.partition("=")
    if not sep or not name or not path:
        raise argparse.ArgumentTypeError(f"{text!r} is not NAME=PATH")
    return name, path


def parse_args():
    p = argparse.ArgumentParser(description=__doc__)
    p.add_argument(
        "--program",
        type=named_program,
        action="append",
        help="NAME=PATH of a program measured beside the floor, its column "
        "'guideline (NAME)'; again for each one (default: x11=build/linux/guideline)",
    )
    p.add_argument("--floor", default=os.path.join(ROOT, "build/bench/guideline_floor"))
    p.add_argument("--runs", type=int, default=5)
    p.add_argument("--screen", default="1280x1024")
    p.add_argument("--presses", type=int, default=100)
    p.add_argument("--motions", type=int, default=1000)
    p.add_argument("--idle", type=float, default=10.0, help="seconds of idleness measured")
    p.add_argument("--lines", type=int, default=20)
    p.add_argument(
        "--fonts",
        choices=fonts.CHOICES,
        default="all",
        help="the fonts the programs see: all installed, or DejaVu only",
    )
    p.add_argument(
        "--log", default="/tmp/guideline-bench.log", help="where the programs' own output goes"
    )
    p.add_argument("--markdown", action="store_true", help="print the table as Markdown")
    return p.parse_args()


def record(figures, program, key, value):
    figures.setdefault((program.name, key), []).append(value)


def measure_one(args, watcher, session, program, figures, log):
    """Start-up, memory, key latency and drag cost of one line, started alone."""
    proc, times = measure.start_one(watcher, session, program, 200, log)
    try:
        for key in ("map", "bubble"):
            record(figures, program, key, times[key])
        if isinstance(times["map"], NotTaken):
            for key in ("rss", "private", "latency", "drag", "drag composited") + MENU_KEYS:
                record(figures, program, key, times["map"])
            return
        watcher.drain(measure.SETTLE)
        mem = measure.memory(proc.pid)
        record(figures, program, "rss", mem["rss"])
        record(figures, program, "private", mem["private"])
        line = watcher.window(proc.pid, LINE)
        held = measure.ensure_focus(watcher, line, proc.pid)
        record(figures, program, "focus held", held)
        if program.has_bubble:
            try:
                menus = measure.menu_latency(watcher, proc.pid, watcher.window(proc.pid, BUBBLE), 5)
                record(figures, program, "menu first", menus[0])
                record(figures, program, "menu later", statistics.median(menus[1:]))
                record(figures, program, "private after menus", measure.memory(proc.pid)["private"])
            except NotTaken as why:
                for key in MENU_KEYS:
                    record(figures, program, key, why)
        for key, run in (
            ("latency", lambda: measure.key_latency(watcher, line, args.presses)),
            ("drag", lambda: measure.drag_cost(watcher, proc.pid, line, args.motions)),
        ):
            try:
                record(figures, program, key, run())
            except NotTaken as why:
                record(figures, program, key, why)
        session.start_compositor()
        try:
            watcher.drain(measure.SETTLE)  # the bubble repainted for the compositor
            record(
                figures,
                program,
                "drag composited",
                measure.drag_cost(watcher, proc.pid, line, args.motions),
            )
        except NotTaken as why:
            record(figures, program, "drag composited", why)
        finally:
            session.stop_compositor()
    finally:
        measure.stop([proc])
        watcher.forget(proc.pid)


def measure_bystander(args, watcher, session, program, figures, log):
    """An idle line's wake-ups while other windows come and go (bystander.py)."""
    proc, times = measure.start_one(watcher, session, program, bystander.LINE_Y, log)
    try:
        if isinstance(times["map"], NotTaken):
            raise times["map"]
        watcher.drain(measure.SETTLE)
        found = bystander.wake_ups(
            watcher, proc.pid, watcher.window(proc.pid, LINE), args.motions, 100, 10
        )
        for key in BYSTANDER_KEYS:
            record(figures, program, key, found[key])
    except NotTaken as why:
        for key in BYSTANDER_KEYS:
            record(figures, program, key, why)
    finally:
        measure.stop([proc])
        watcher.forget(proc.pid)


def measure_growth(watcher, session, program, figures, log):
    for count in GROWTH:
        try:
            found = growth.lines_at_once(watcher, session, program, count, log)
            for key, *_ in GROWTH_ROWS:
                record(figures, program, f"{count} {key}", found[key])
        except NotTaken as why:
            for key, *_ in GROWTH_ROWS:
                record(figures, program, f"{count} {key}", why)


def measure_prompts(watcher, session, program, figures, log):
    """Enter in the typed-coordinate prompt -> the line moved, on a line of its own, started
    alone: the first prompt it shows and the later ones, then its private memory."""
    proc, times = measure.start_one(watcher, session, program, 200, log)
    try:
        if isinstance(times["map"], NotTaken):
            raise times["map"]
        watcher.drain(measure.SETTLE)
        line = watcher.window(proc.pid, LINE)
        measure.ensure_focus(watcher, line, proc.pid)
        moves = measure.prompt_latency(
            watcher, proc.pid, watcher.window(proc.pid, BUBBLE), line, PROMPTED
        )
        record(figures, program, "prompt first", moves[0])
        record(figures, program, "prompt later", statistics.median(moves[1:]))
        record(figures, program, "private after prompts", measure.memory(proc.pid)["private"])
    except NotTaken as why:
        for key in PROMPT_KEYS:
            record(figures, program, key, why)
    finally:
        measure.stop([proc])
        watcher.forget(proc.pid)


def measure_idle(args, watcher, session, programs, figures, log):
    """Both programs idle over the same seconds, each started at a place of its own."""
    procs = {}
    try:
        for i, program in enumerate(programs):
            proc, times = measure.start_one(watcher, session, program, 300 + 200 * i, log)
            procs[program.name] = (program, proc, times)
        watcher.drain(1.0)
        alive = [
            proc
            for program, proc, times in procs.values()
            if not isinstance(times["map"], NotTaken)
        ]
        counts = measure.idle_switches(alive, args.idle)
        for program, proc, times in procs.values():
            failed = times["map"] if isinstance(times["map"], NotTaken) else None
            record(figures, program, "idle", failed or counts[proc.pid])
    finally:
        measure.stop([p for _, p, _ in procs.values()])
        for _, p, _ in procs.values():
            watcher.forget(p.pid)


def measure_many(args, watcher, session, program, figures, log):
    try:
        mapped, private = measure.many_at_once(watcher, session, program, args.lines, log)
        record(figures, program, "many", mapped)
        record(figures, program, "extra", private)
    except NotTaken as why:
        record(figures, program, "many", why)
        record(figures, program, "extra", why)


def summary(values, scale):
    """(median, min, max) of the figures taken, how many were taken, and a reason if not."""
    taken = [v * scale for v in values if not isinstance(v, NotTaken)]
    reasons = [str(v) for v in values if isinstance(v, NotTaken)]
    if not taken:
        return None, 0, reasons[0] if reasons else "not measured"
    return (statistics.median(taken), min(taken), max(taken)), len(taken), None


def fmt(stats, taken, runs, reason):
    if stats is None:
        return f"not taken: {reason}"
    med, lo, hi = stats
    digits = 0 if med >= 100 or float(med).is_integer() else 1 if med >= 10 else 2
    text = f"{med:.{digits}f} ({lo:.{digits}f}-{hi:.{digits}f})"
    if taken < runs:
        text += f" [{taken} of {runs} runs]"
    return text


def ratio(a, b):
    if a is None or b is None:
        return "-"
    if b[0] == 0:
        return "floor is 0" if a[0] else "1 (both 0)"
    return f"{a[0] / b[0]:.1f}x"


def machine():
    cpu = "unknown CPU"
    with open("/proc/cpuinfo") as f:
        for line in f:
            if line.startswith("model name"):
                cpu = line.split(":", 1)[1].strip()
                break
    return f"{os.cpu_count()} cores ({cpu}), Linux {platform.release()}"


def report(args, figures, programs, faces):
    fl, *measured = programs
    rows = []
    for key, label, unit, scale in ROWS:
        b = summary(figures.get((fl.name, key), []), scale)
        title = f"{label} ({unit})" if unit else label
        row = [title, fmt(*b[:2], args.runs, b[2])]
        for gl in measured:
            a = summary(figures.get((gl.name, key), []), scale)
            row += [fmt(*a[:2], args.runs, a[2]), ratio(a[0], b[0])]
        rows.append(tuple(row))
    header = ("measure", "floor") + tuple(
        c for gl in measured for c in (f"guideline ({gl.name})", "ratio")
    )
    print()
    print(
        f"machine: {machine()}; Xvfb {args.screen}x24 with openbox; {args.runs} runs, "
        "interleaved; median (min-max)"
    )
    one, five, _ = os.getloadavg()
    print(f"load average at the end: {one:.1f} (1 min), {five:.1f} (5 min)")
    print(f"fonts: {'all installed' if args.fonts == 'all' else 'DejaVu only'} ({faces} faces)")
    for gl in measured:
        held = figures.get((gl.name, "focus held"), [])
        if held:
            print(
                f"guideline ({gl.name}) held the keyboard focus by itself after start-up in "
                f"{sum(held)} of {len(held)} runs"
            )
    if args.markdown:
        print("| " + " | ".join(header) + " |")
        print("|" + "---|" * len(header))
        for r in rows:
            print("| " + " | ".join(r) + " |")
    else:
        widths = [max(len(r[i]) for r in rows + [header]) for i in range(len(header))]
        for r in [header] + rows:
            print("  ".join(c.ljust(w) for c, w in zip(r, widths)))


def main():
    args = parse_args()
    width, height = (int(v) for v in args.screen.split("x"))
    floor = Program("floor", args.floor, has_bubble=False)
    programs = [
        Program(name, path, has_bubble=True) for name, path in args.program or [DEFAULT_PROGRAM]
    ]
    if not os.access(args.floor, os.X_OK):
        sys.exit(f"no floor program at {args.floor}; run bench/run")
    figures = {(floor.name, key): [NotTaken("has no menu")] for key in MENU_KEYS + PROMPT_KEYS}
    for program in programs:
        if not os.access(program.path, os.X_OK):
            print(f"no program at {program.path}: its figures cannot be taken", file=sys.stderr)
            figures.update(
                {
                    (program.name, key): [NotTaken(f"no program at {program.path}")]
                    for key, *_ in ROWS
                }
            )
            program.path = None
    with open(args.log, "w") as log, bench_session(width, height, args.fonts) as session:
        faces = fonts.faces(session.env())
        watcher = Watcher(session.name)
        try:
            for run in range(args.runs):
                # Rotate which goes first, so that none always starts on a warm cache.
                everyone = [floor] + programs
                shift = run % len(everyone)
                order = everyone[shift:] + everyone[:shift]
                order = [p for p in order if p.path]
                started = time.perf_counter()
                for program in order:
                    measure_one(args, watcher, session, program, figures, log)
                    if program.has_bubble:
                        measure_prompts(watcher, session, program, figures, log)
                measure_idle(args, watcher, session, order, figures, log)
                for program in order:
                    measure_many(args, watcher, session, program, figures, log)
                    measure_bystander(args, watcher, session, program, figures, log)
                    measure_growth(watcher, session, program, figures, log)
                print(
                    f"run {run + 1} of {args.runs} done in {time.perf_counter() - started:.0f} s",
                    file=sys.stderr,
                )
        finally:
            watcher.close()
    report(args, figures, [floor] + programs, faces)


if __name__ == "__main__":
    main()
