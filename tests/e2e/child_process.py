"""The child processes of a suite (servers, window managers, the program): each dies with
the suite, and each is stopped by its process id, asked first and then forced."""

import ctypes
import os
import resource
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


def children(pid):
    """The process ids of the children of `pid`'s threads (a helper process showing a menu
    or prompt); none once `pid` has ended."""
    found = []
    try:
        for task in os.listdir(f"/proc/{pid}/task"):
            with open(f"/proc/{pid}/task/{task}/children") as f:
                found += [int(child) for child in f.read().split()]
    except FileNotFoundError:
        pass
    return found


def ended(pid):
    """True once process `pid` has gone or is a zombie not yet reaped."""
    try:
        with open(f"/proc/{pid}/stat") as f:
            return f.read().rsplit(")", 1)[1].split()[0] == "Z"
    except FileNotFoundError:
        return True


def allow_core_files(test):
    """Lets a child that crashes leave a core file (the soft limit raised to the hard one)
    until `test` ends: a case that finds none knows that nothing crashed."""
    limit = resource.getrlimit(resource.RLIMIT_CORE)
    resource.setrlimit(resource.RLIMIT_CORE, (limit[1], limit[1]))
    test.addCleanup(resource.setrlimit, resource.RLIMIT_CORE, limit)
