#!/usr/bin/env python3
"""scripts/env/one_cpu.py, as the bundle's proofs take it: each run that
takes a CPU gets the one that the fewest live claims hold, and is held to
it; a claim whose process has ended, or whose PID is now another
process's, holds nothing.
check_one_cpu.py FOLDER (made anew: the claims')."""
import os
import pathlib
import shutil
import subprocess
import sys

here = pathlib.Path(__file__).resolve().parent
ENV = here.parent.parent / "scripts" / "env"
# A run that takes a CPU: it says which, and what it may use, and then
# holds it until its standard input ends.
TAKER = f"""
import os, sys
sys.path.insert(0, {str(ENV)!r})
import one_cpu
cpu = one_cpu.take(__import__("pathlib").Path(sys.argv[1]))
print(cpu, ",".join(map(str, sorted(os.sched_getaffinity(0)))), flush=True)
sys.stdin.read()
"""
problems = []


def start(folder):
    """A run that took its CPU: the process, and the CPU it says."""
    run = subprocess.Popen([sys.executable, "-c", TAKER, str(folder)],
                           stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
    cpu, allowed = run.stdout.readline().split()
    if allowed != cpu:
        problems.append(f"a run that took CPU {cpu} may use {allowed}")
    return run, int(cpu) if cpu != "None" else None


def end(run):
    run.stdin.close()
    run.wait()


def main():
    folder = pathlib.Path(sys.argv[1])
    shutil.rmtree(folder, ignore_errors=True)
    allowed = sorted(os.sched_getaffinity(0))
    if len(allowed) < 2:
        print("not run: this process may use only one CPU")
        return 77
    lowest = allowed[:min(len(allowed), 4)]
    # A claim of a process that has ended, and one of a live PID whose
    # start time is not its process's (a PID used again): neither holds.
    folder.mkdir(parents=True)
    gone = subprocess.run([sys.executable, "-c", "import os; print(os.getpid())"],
                          capture_output=True, text=True, check=True).stdout.strip()
    (folder / f"{allowed[0]}.{gone}").write_text("1", encoding="ascii")
    (folder / f"{allowed[0]}.{os.getpid()}").write_text("0", encoding="ascii")

    runs = [start(folder) for _ in lowest]
    got = [cpu for _, cpu in runs]
    if got != lowest:
        problems.append(f"runs one after another took CPUs {got}, want {lowest}")
    left = sorted(claim.name for claim in folder.glob("*.*"))
    want = sorted(f"{cpu}.{run.pid}" for run, cpu in runs)
    if left != want:
        problems.append(f"the claims are {left}, want {want}")
    # The run on the second CPU ends: the next takes that one, the one
    # that none holds, and not the lowest.
    if len(runs) > 2:
        end(runs[1][0])
        run, cpu = start(folder)
        if cpu != lowest[1]:
            problems.append(f"after the run on CPU {lowest[1]} ended, the next took {cpu}")
        runs[1] = (run, cpu)
    for run, _ in runs:
        end(run)
    for problem in problems:
        print(f"FAILED: {problem}")
    if problems:
        return 1
    print(f"ok: {len(runs)} runs took CPUs {got}, each held to its own")
    return 0


if __name__ == "__main__":
    sys.exit(main())
