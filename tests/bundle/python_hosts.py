"""A real Windows Python as plainsh's host: os.system() and shell=True.

python_hosts.py BUNDLE RESULTS

With ComSpec naming the bundle's plainsh.exe of this Python's machine, each
command of the one-text host tests (BUNDLE/command-texts.jsonl) is written
as docs/hosts.md says (BUNDLE/hosts/quote_command.py) and handed to
os.system() and to subprocess.run(shell=True): the test child must receive
it exactly, followed by one space, and the status is plainsh's, 0. With
ComSpec naming plainsh-status.exe, each form gives the child's own status.
The results go to RESULTS, a line for each test (passed or FAILED, its
seconds, its name and why it failed, with tabs between), which the runner
makes the part's JUnit XML of; the exit status is 1 if one failed.
Run by the test bundle's runner where a Windows Python is on PATH.

python_hosts.py --system FILE: os.system() on the UTF-8 text of FILE, so
that its output can be caught; the status is os.system()'s.
"""
import ctypes
import json
import os
import pathlib
import re
import subprocess
import sys
import sysconfig
import time

IMAGES = {"win32": "i386", "win-amd64": "x64", "win-arm64": "arm64"}
LINE = "test_child.exe line "
WLINE = "test_child.exe wline "


def expected(command):
    """What the child writes: its command line, in the ANSI code page for
    `line`, in UTF-16 for `wline`."""
    text = command + " "
    if command.startswith(WLINE):
        return text.encode("utf-16-le")
    return text.encode(f"cp{ctypes.windll.kernel32.GetACP()}")


def run_system(command, work):
    file = work / "command.txt"
    file.write_text(command, encoding="utf-8")
    return subprocess.run([sys.executable, __file__, "--system", str(file)],
                          capture_output=True)


def run_shell(command, work):
    return subprocess.run(command, shell=True, capture_output=True)


def main():
    if sys.argv[1] == "--system":
        command = pathlib.Path(sys.argv[2]).read_text(encoding="utf-8")
        return os.system(command)  # on Windows, the command's own status
    bundle, results = pathlib.Path(sys.argv[1]), pathlib.Path(sys.argv[2])
    sys.path.insert(0, str(bundle / "hosts"))
    import quote_command

    image = IMAGES.get(sysconfig.get_platform())
    if image is None:
        print(f"no image for {sysconfig.get_platform()}")
        return 1
    plainsh = bundle / image / "plainsh.exe"
    # subprocess reads ComSpec from this process's own environment, and
    # os.system() hands it on to the C runtime's.
    os.environ["ComSpec"] = str(plainsh)
    work = results.parent / "python"  # RESULTS\work\python
    work.mkdir(parents=True, exist_ok=True)
    texts = [json.loads(line) for line in
             (bundle / "command-texts.jsonl").read_text(encoding="utf-8").splitlines()
             if line]
    cases = []
    failures = 0
    started = [time.monotonic()]  # the current test's start

    def record(name, problems):
        nonlocal failures
        print(("FAILED: " if problems else "ok: ") + name)
        for problem in problems:
            print("  " + problem)
        failures += bool(problems)
        fields = ["FAILED" if problems else "passed", f"{time.monotonic() - started[0]:.3f}",
                  name] + (["; ".join(problems)] if problems else [])
        cases.append("\t".join(re.sub(r"[\t\r\n]+", " ", field) for field in fields))
        started[0] = time.monotonic()

    forms = (("os.system", quote_command.for_system, run_system),
             ("shell=True", quote_command.for_shell, run_shell))
    for kind, why, text in texts:
        command = (LINE if kind == "line" else WLINE) + text
        for form, write, run in forms:
            result = run(write(command), work)
            want = expected(command)
            problems = []
            if result.returncode != 0:
                problems.append(f"status {result.returncode}")
            if result.stdout != want:
                problems.append(f"the child got {result.stdout!r}, want {want!r}")
            if result.stderr:
                problems.append(f"errors {result.stderr!r}")
            record(f"{form}: {why}", problems)
    os.environ["ComSpec"] = str(bundle / image / "plainsh-status.exe")
    for command, status in (("test_child.exe exit 3", 3), ("test_child.exe exit 256", 256),
                            ("no-such-program-here.exe a", 1)):
        for form, write, run in forms:
            result = run(write(command), work)
            record(f"{form} through plainsh-status.exe: {command}",
                   [] if result.returncode == status
                   else [f"status {result.returncode}, want {status}"])
    with open(results, "w", encoding="utf-8", newline="\n") as f:
        f.write("".join(case + "\n" for case in cases))
    print(f"{len(cases) - failures} of {len(cases)} passed, with {plainsh}")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
