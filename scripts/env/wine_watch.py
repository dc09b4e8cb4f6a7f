#!/usr/bin/env python3
"""A command of Wine's, watched from outside Wine:
  wine_watch.py PREFIX WINDOWS -- COMMAND ARGS...

Runs COMMAND in a session of its own, with this process's standard input,
output and error, and ends with its status. Every Wine program talks to the
Wine server of its prefix through pipes that the server holds the other
ends of. A program whose server has ended, or no longer runs (it was
stopped), is blocked for good: no limit of its own can fire inside it. So
FIRST seconds after the start, and then every WATCH seconds, this looks at
the programs of the command's session (most of the tests' programs have
ended by then, and cost nothing but this start). A Wine program that it
has seen sharing a pipe with a server of PREFIX must go on sharing one
with a server that runs, for as long as it runs (a program in its exit,
whose command line is gone, no longer counts). When one has not for GRACE
seconds, every process of the session is ended, and this says so in a
line that names the test (PLAINSH_RUNNING_TEST, which the tests' CTest
sets), the Windows and prefix, and what was running, and ends with 125.
A COMMAND ended by a signal ends this with 128 and the signal's number, as
a shell would.

Nothing here needs Wine's cooperation: it reads /proc, as the user whose
processes these are.
"""
import os
import signal
import subprocess
import sys
import time

FIRST, WATCH, GRACE = 5, 10, 20
# A test of the watch itself waits less: PLAINSH_WINE_WATCH="FIRST WATCH
# GRACE", in seconds.
if os.environ.get("PLAINSH_WINE_WATCH"):
    FIRST, WATCH, GRACE = (float(word) for word in os.environ["PLAINSH_WINE_WATCH"].split())
# What it ends with when it has ended the session.
ENDED = 125


def read(path):
    try:
        with open(path, "rb") as f:
            return f.read()
    except OSError:
        return b""


def processes():
    """(PID, STATE, SESSION, NAME, START) of every process that /proc shows;
    START, its start time, tells it from a later process of its PID."""
    seen = []
    for name in os.listdir("/proc"):
        if not name.isdigit():
            continue
        stat = read(f"/proc/{name}/stat").decode("utf-8", "replace")
        # pid (comm) state ppid pgrp session ...; comm may hold anything.
        close = stat.rfind(")")
        if close < 0:
            continue
        fields = stat[close + 2:].split()
        if len(fields) < 20:
            continue
        seen.append((int(name), fields[0], int(fields[3]),
                     stat[stat.find("(") + 1:close], fields[19]))
    return seen


def pipes(pid):
    """The pipes that PID holds, by inode."""
    held = set()
    try:
        fds = os.listdir(f"/proc/{pid}/fd")
    except OSError:
        return held
    for fd in fds:
        try:
            target = os.readlink(f"/proc/{pid}/fd/{fd}")
        except OSError:
            continue
        if target.startswith("pipe:["):
            held.add(target)
    return held


def is_server_of(pid, prefix):
    environment = read(f"/proc/{pid}/environ").split(b"\0")
    return b"WINEPREFIX=" + os.fsencode(prefix) in environment


def command_line(pid):
    words = read(f"/proc/{pid}/cmdline").split(b"\0")
    return " ".join(w.decode("utf-8", "replace") for w in words if w)


def end_session(session):
    """Ends every process of SESSION, until none is left."""
    for _ in range(100):
        left = [pid for pid, state, s, _, _ in processes() if s == session and state != "Z"]
        if not left:
            return
        for pid in left:
            try:
                os.kill(pid, signal.SIGKILL)
            except OSError:
                pass
        time.sleep(0.1)


class Watch:
    def __init__(self, prefix, session):
        self.prefix = prefix
        self.session = session
        self.connected = {}  # a program's (PID, START): the PID of its server
        self.server_of = {}  # a wineserver's (PID, START): whether it is PREFIX's
        self.servers = {}  # a server's PID that was seen: what it is now
        self.broken_since = None
        self.why = ""

    def lost(self):
        """The servers that a program of the session was on, or that the
        prefix had, and that then ended or stopped."""
        return sorted(s for s, now in self.servers.items() if now != "runs")

    def look(self, now):
        """Whether the session's programs have a running server; sets why."""
        seen = processes()
        running = {}
        for pid, state, _, name, start in seen:
            if name.startswith("wineserver"):
                if (pid, start) not in self.server_of:
                    self.server_of[pid, start] = is_server_of(pid, self.prefix)
                if self.server_of[pid, start]:
                    running[pid] = state
        for pid in self.servers:
            if pid not in running:
                self.servers[pid] = "ended"
        for pid, state in running.items():
            self.servers[pid] = {"T": "stopped", "t": "stopped", "Z": "ended"}.get(state, "runs")
        # A program stays on the server it was seen on: only one not seen on
        # one yet has its pipes read, against the servers' (read once).
        server_pipes = None
        stranded = []
        for pid, _, session, name, start in seen:
            if session != self.session or pid in running:
                continue
            server = self.connected.get((pid, start))
            if server is None:
                if server_pipes is None:
                    server_pipes = {s: pipes(s) for s in running}
                held = pipes(pid)
                server = next((s for s, p in server_pipes.items() if held & p), None)
                if server is not None:
                    self.connected[pid, start] = server
            elif self.servers[server] != "runs" and command_line(pid):
                stranded.append((pid, name))
        if not stranded:
            self.broken_since = None
            return True
        if self.broken_since is None:
            self.broken_since = now
        what = "; ".join(f"{pid} {command_line(pid) or name}" for pid, name in stranded)
        self.why = f"left blocked: {what}"
        return now - self.broken_since < GRACE

    def server_said(self):
        return " and ".join(f"process {s} {self.servers[s]}" for s in self.lost()) or "no server of it runs"


def main(argv):
    if len(argv) < 4 or argv[2] != "--":
        sys.exit("usage: wine_watch.py PREFIX WINDOWS -- COMMAND ARGS...")
    prefix, windows, command = argv[0], argv[1], argv[3:]
    # What was running: the Windows program and its words, after `wine`.
    program = command[command.index("wine") + 1:] if "wine" in command else command
    test = os.environ.get("PLAINSH_RUNNING_TEST", "")
    said = (f"{test + ': ' if test else ''}the Wine server of the {windows} prefix "
            f"{prefix}")
    child = subprocess.Popen(command, start_new_session=True)

    def forward(number, _frame):
        end_session(child.pid)
        sys.exit(128 + number)

    for number in (signal.SIGTERM, signal.SIGINT, signal.SIGHUP):
        signal.signal(number, forward)
    watch = Watch(prefix, child.pid)
    clock = 0
    while True:
        wait = FIRST if clock == 0 else WATCH
        try:
            status = child.wait(timeout=wait)
        except subprocess.TimeoutExpired:
            pass
        else:
            if watch.lost():
                print(f"wine_watch.py: {said} ({watch.server_said()}) while "
                      f"{' '.join(program)} ran", file=sys.stderr)
            return status if status >= 0 else 128 - status
        clock += wait
        if not watch.look(clock):
            break
    end_session(child.pid)
    child.wait()
    print(f"FAILED: {said} ({watch.server_said()}) while {' '.join(program)} ran, "
          f"its programs {watch.why}; after {GRACE} s every process of the run "
          f"was ended", file=sys.stderr)
    return ENDED


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
