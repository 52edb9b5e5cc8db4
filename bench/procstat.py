"""What the kernel tells about a running process: memory, context switches, CPU time."""

import os
import time


def memory_kib(pid):
    """Rss, Pss and private memory (Private_Clean + Private_Dirty) in KiB."""
    fields = {}
    with open(f"/proc/{pid}/smaps_rollup") as f:
        for line in f:
            parts = line.split()
            if len(parts) >= 2 and parts[0].endswith(":"):
                fields[parts[0][:-1]] = int(parts[1])
    return {
        "rss": fields["Rss"],
        "pss": fields["Pss"],
        "private": fields["Private_Clean"] + fields["Private_Dirty"],
    }


def context_switches(pid):
    """Voluntary plus involuntary switches of each thread, by thread id."""
    switches = {}
    for tid in os.listdir(f"/proc/{pid}/task"):
        try:
            with open(f"/proc/{pid}/task/{tid}/status") as f:
                count = 0
                for line in f:
                    if line.startswith(("voluntary_ctxt_switches", "nonvoluntary_ctxt_switches")):
                        count += int(line.split()[1])
            switches[int(tid)] = count
        except FileNotFoundError:  # the thread ended while we looked
            pass
    return switches


def switches_between(before, after):
    """Switches made between two snapshots; a thread born in between counts from zero."""
    return sum(count - before.get(tid, 0) for tid, count in after.items())


def cpu_seconds(pid):
    """CPU time of the whole process (all threads), in nanosecond resolution."""
    # The kernel's per-process CPU clock: CPUCLOCK_SCHED of the process `pid`.
    return time.clock_gettime(((~pid) << 3) | 2)


def voluntary_switches(pid):
    """Voluntary context switches of all threads: the times the process slept and woke."""
    total = 0
    for tid in os.listdir(f"/proc/{pid}/task"):
        try:
            with open(f"/proc/{pid}/task/{tid}/status") as f:
                for line in f:
                    if line.startswith("voluntary_ctxt_switches"):
                        total += int(line.split()[1])
        except FileNotFoundError:  # the thread ended while we looked
            pass
    return total
