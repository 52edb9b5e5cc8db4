"""How the costs grow with the number of lines: `count` lines started at once, each at a
place of its own across the screen, then the time until all are mapped, their private
memory, and the X server's CPU time and memory for them."""

import statistics

from Xlib.ext import res

import procstat
from measure import QUIET, start_lines, stop


def positions(count, height):
    """Horizontal lines spread evenly down the screen."""
    return [round((i + 0.5) * height / count) for i in range(count)]


def pixmap_bytes(watcher, pids):
    """The bytes of the pixmaps each process's connections hold in the X server (X-Resource),
    by process."""
    d = watcher.d
    owners = res.query_client_ids(d, [{"client": 0, "mask": res.LocalClientPIDMask}])
    held = {}
    for found in owners.ids:
        pid = found.value[0] if found.value else None
        if pid not in pids:
            continue
        client = found.spec.client
        reply = res.query_client_pixmap_bytes(d, client)
        held[pid] = held.get(pid, 0) + reply.bytes + (reply.bytes_overflow << 32)
    return held


def lines_at_once(watcher, session, program, count, log):
    """Figures of `count` lines started back to back: exec of the first -> the last line
    viewable (s); the median private memory of a line (MiB); the X server's CPU time per
    line over their start (s); the pixmaps a line holds in the server and the server's own
    private memory grown per line (KiB)."""
    server = session.server_pid
    watcher.drain(QUIET)
    server_cpu = procstat.cpu_seconds(server)
    server_private = procstat.memory_kib(server)["private"]
    procs = []
    try:
        mapped = start_lines(
            watcher, session, program, positions(count, watcher.height), log, procs
        )
        pids = [p.pid for p in procs]
        figures = {
            "mapped": mapped,
            "private": statistics.median(procstat.memory_kib(pid)["private"] for pid in pids)
            / 1024,
            "server cpu": (procstat.cpu_seconds(server) - server_cpu) / count,
            "server private": (procstat.memory_kib(server)["private"] - server_private) / count,
        }
        held = pixmap_bytes(watcher, set(pids))
        figures["pixmaps"] = statistics.median(held.get(pid, 0) for pid in pids) / 1024
        return figures
    finally:
        stop(procs)
        for p in procs:
            watcher.forget(p.pid)
