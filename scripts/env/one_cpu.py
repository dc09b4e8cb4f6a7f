#!/usr/bin/env python3
"""A run of Wine with a prefix of its own, kept on one CPU:
one_cpu.py COMMAND ARGS...   runs COMMAND so (import it: take())

A Wine program and its prefix's server wake each other for nearly every
system call that Windows makes, and on a virtual machine waking a process
on another CPU is dear: the other CPU may be halted, and only the host can
start it again. All on one CPU, the process that is woken runs next where
it is. So a run whose prefix is its own (a proof of the bundle, one test's
prefix) takes the CPU that the fewest other such runs hold, of those this
process may use, and everything it starts, the server first, stays there.
A prefix that many tests share is not held to one CPU: its tests would
queue on it.

The claims are files CPU.PID in plainsh's cache, holding the process's
start time so that a PID used again is not taken for it; a claim whose
process has ended is removed by the next one to look, under a lock.
"""
import fcntl
import os
import pathlib
import sys


def claims_folder():
    cache = os.environ.get("XDG_CACHE_HOME") or \
        os.path.join(os.environ.get("HOME") or "/var/tmp", ".cache")
    return pathlib.Path(cache) / "plainsh" / "cpus"


def started(pid):
    """When process PID started (field 22 of its stat), or None if it is
    not there."""
    try:
        stat = pathlib.Path(f"/proc/{pid}/stat").read_text()
    except OSError:
        return None
    return stat.rsplit(")", 1)[1].split()[19]


def take(folder=None):
    """Holds this process, and all that it starts after, to the CPU that the
    fewest live claims hold (the lowest of equals), and claims it: that
    CPU, or None where there is only one to use or claims cannot be kept."""
    allowed = sorted(os.sched_getaffinity(0))
    if len(allowed) < 2:
        return None
    folder = folder or claims_folder()
    try:
        folder.mkdir(parents=True, exist_ok=True)
        with open(folder / "lock", "w", encoding="ascii") as lock:
            fcntl.flock(lock, fcntl.LOCK_EX)
            held = dict.fromkeys(allowed, 0)
            for claim in folder.glob("*.*"):
                cpu, _, pid = claim.name.partition(".")
                try:
                    alive = started(int(pid)) == claim.read_text(encoding="ascii")
                except (OSError, ValueError):
                    continue
                if not alive:
                    claim.unlink(missing_ok=True)
                elif int(cpu) in held:
                    held[int(cpu)] += 1
            cpu = min(allowed, key=lambda c: (held[c], c))
            (folder / f"{cpu}.{os.getpid()}").write_text(started(os.getpid()), encoding="ascii")
            os.sched_setaffinity(0, {cpu})
    except OSError:
        return None
    return cpu


def main():
    if len(sys.argv) < 2:
        sys.exit("usage: one_cpu.py COMMAND ARGS...")
    take()
    os.execvp(sys.argv[1], sys.argv[1:])


if __name__ == "__main__":
    main()
