#!/usr/bin/env python3
"""The test bundle on a Windows that sees nothing of Linux, under Wine.

prove_bundle.py WINDOWS --source DIR --bundle ZIP --work DIR [--node EXE]
                [--root ROOT] [--swap IMAGE --only PARTS]

WINDOWS is wine8-win32 or wine8-win64 (Debian 12's Wine 8), wine10 (Wine 10
in its root, --root) or arm64 (arm64 Wine in its root, through qemu-user).
The proof runs on one CPU, the least held (scripts/env/one_cpu.py), but
under arm64 Wine. A fresh prefix is made in WORK (wine.sh copies it from
its Windows's one boot), its drive Z: (Linux's root) and every other drive
but C: are removed, the bundle is unpacked on C:, node.exe (--node) is
copied to C:\\node, which WINEPATH puts on PATH, and the runner is started
alone, as `wine cmd /c C:\\FOLDER\\run-tests.cmd`. Then its summary must say
that every part that applies to that Windows passed, with a JUnit XML of
its tests and no failures, and name each other part as not run, and a
program started after it, in the same start of that Windows, must find
no drive Z: (the device NUL on it).

With --swap IMAGE, the bundle's IMAGE/plainsh.exe is first replaced with
that folder's test child: the runner must fail, with that image's part
FAILED, and each host part asked for, which runs that image here, FAILED,
each with its failed cases in its JUnit XML. It runs an eighth of an
image's tests (GTEST_SHARD_INDEX 0 of 8), as does --crash-server: the whole
proofs run them all. With --code-page-932, Wine gives the prefix the
Japanese code page (LC_ALL=ja_JP.UTF-8): the images' code page 932 parts
must pass, and the host tests, whose texts are for code page 1252, must be
named as not run.
With --shard INDEX/COUNT, each part runs GoogleTest's shard INDEX of COUNT of
its cases (in host_test.js a project's install case is the first shard
alone, and the other shards install the project as it does, each step
checked): a long part's halves as proofs side by side.
With --read-only-system32, the prefix's System32 (and SysWOW64) are made
immutable (chattr +i, which needs root; else the proof exits with 77, not
run), as for a user who is no administrator: the tests that copy a program
there must be named as left out, and the rest of their parts pass.
--only hands the runner its /only. --name NAME sets the proof's folders
apart from another's on the same Windows.

With --fault KIND, the i386 part is made to fail in one way, and the
runner, asked for it alone and told that it must run (/require i386), must
fail it and say why: `unstartable` (its test child is no program, so that
the part cannot run), `no-tests` (GoogleTest told to run a shard that
holds no test) or `hang` (its test program, --hang, hangs with a process
of its own, and the part's limit is 3 seconds: the part ends with the
grandchild, whose mark of having outlived it never comes).

A run that failed while its Wine server ended under it (wine.sh's watch
says so, and ends the run's processes) is the platform's failure: it is
made once more, in a fresh prefix, and said in a line `plainsh-retry:
WHY`. With --crash-server, the first run's i386 part runs --hang, and the
prefix's server is made to crash under it (SIGSEGV), as Wine 8's was seen
to: the proof must then have made the run again, and no process of the
prefix may be left 10 s after its last server is ended (a crashed server
leaves Wine's services blocked on it, outside the run's session: they are
ended before the run is made again). The watch's times are
short there (PLAINSH_WINE_WATCH).
"""
import argparse
import json
import os
import pathlib
import re
import shutil
import signal
import subprocess
import sys
import threading
import time
import xml.etree.ElementTree as ElementTree
import zipfile

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent.parent.parent / "scripts" / "env"))
import matrix  # noqa: E402  (the test world's facts' one reader)
import one_cpu  # noqa: E402  (this proof's prefix is its own)

TABLE = matrix.parts()
PARTS = [name for name, _, _ in TABLE]
HOSTS = [name for name, kind, _ in TABLE if kind in ("HOST", "RECIPE")]
# What must pass on each Windows; the rest must be named as not run (no
# code page 932 and no Windows Python here).
PASSING = {
    "wine8-win32": ["i386"] + HOSTS,
    "wine8-win64": ["i386", "x64"] + HOSTS,
    "wine10": ["i386", "x64"] + HOSTS,
    # yarn 1's recipe names the i386 image, which arm64 Wine does not start.
    "arm64": ["arm64.command_line", "arm64.status_and_streams"] +
             [name for name in HOSTS if name != "hosts.yarn.recipe"],
}
# What the runner says of the i386 part with each --fault.
FAULTS = {
    "unstartable": "required here, but not run: its programs do not start",
    "no-tests": "it ran no test",
    "hang": "ended past its limit of 3 s",
}
# How long the hanging test program's grandchild waits before it leaves
# its mark of having outlived the part (hang.cpp's Sleep).
HANG_MARK_SECONDS = 20
# What wine.sh's watch says of a server that ended under the run, as
# wine-run.sh reads it too.
LOST = r"the Wine server of the \S+ prefix .* \((process \d+ ended)\)"
# What Wine's server says as it crashes (its SIGSEGV handler).
CRASHED = "wineserver crashed, please enable coredumps"
# Wine 10 says this at every start, of the Unix session it has none of.
NOISE = "error: XDG_RUNTIME_DIR is invalid or not set in the environment."


def wine(args, prefix, *words):
    """wine.sh's command for this Windows in PREFIX: WORDS are its
    NAME=VALUE words and the command."""
    return [str(args.source / "scripts" / "env" / "wine.sh"), args.windows,
            str(prefix)] + list(words)


# What of this side's environment goes to wine.sh: the root, and no folder
# of Linux's for the root's programs to see; wine.sh hands Wine nothing
# else of it.
def wine_env(args):
    env = dict(os.environ, PLAINSH_WINE_BINDS="")
    if args.root:
        env["PLAINSH_WINE_ROOT"] = str(args.root)
    if args.crash_server:
        # The watch looks after 1 s, and then every 2 s, and ends the run
        # 4 s after its server is gone.
        env["PLAINSH_WINE_WATCH"] = "1 2 4"
    return env


def make_prefix(args, prefix):
    """A fresh prefix, which wine.sh makes as a copy of this Windows's one
    boot (under its lock, the proofs side by side waiting for the first),
    its System32's modules links to Wine's."""
    # A proof that was killed may have left its System32 immutable.
    if prefix.exists() and os.geteuid() == 0:
        subprocess.run(["chattr", "-R", "-i", str(prefix)], stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL)
    for folder in (prefix, pathlib.Path(f"{prefix}.tmp")):
        shutil.rmtree(folder, ignore_errors=True)
    status = subprocess.run(wine(args, prefix), env=wine_env(args),
                            stdin=subprocess.DEVNULL).returncode
    if status:
        sys.exit(f"FAILED: wine.sh gave {status}")
    # Drive Z: is Linux's root; the others are Wine's links to Linux's
    # devices and folders. Only C:, the prefix's own, stays.
    devices = prefix / "dosdevices"
    removed = [link.name for link in devices.iterdir() if link.name.lower() != "c:"]
    for name in removed:
        (devices / name).unlink()
    print(f"made {prefix} and removed its drives {' '.join(sorted(removed))}")


def unpack(args, prefix):
    drive = prefix / "drive_c"
    with zipfile.ZipFile(args.bundle) as zf:
        zf.extractall(drive)
        folder = zf.namelist()[0].split("/")[0]
    if args.swap:
        images = drive / folder / args.swap
        shutil.copyfile(images / "test_child.exe", images / "plainsh.exe")
        print(f"{args.swap}\\plainsh.exe is now the test child")
    images = drive / folder / "i386"
    if args.fault == "unstartable":
        (images / "test_child.exe").write_bytes(b"no program\r\n")
    elif args.fault == "hang":
        shutil.copyfile(args.hang, images / "plainsh_win32_tests.exe")
    if args.node:
        (drive / "node").mkdir()
        shutil.copyfile(args.node, drive / "node" / "node.exe")
    return drive, folder


def run(args, prefix, words, log, z_log):
    extra = []
    if args.node:
        extra.append("WINEPATH=C:\\node")
    if args.code_page_932:
        extra.append("LC_ALL=ja_JP.UTF-8")
    if args.fault == "no-tests":
        extra += ["GTEST_TOTAL_SHARDS=100000", "GTEST_SHARD_INDEX=99999"]
    elif args.shard:
        index, count = args.shard.split("/")
        extra += [f"GTEST_TOTAL_SHARDS={count}", f"GTEST_SHARD_INDEX={index}"]
    elif args.swap or args.crash_server:
        # What these prove is the runner's: a part whose image is swapped
        # fails, a run whose server crashed is made again. An eighth of
        # the image's tests shows it; the whole proofs run every one.
        extra += ["GTEST_TOTAL_SHARDS=8", "GTEST_SHARD_INDEX=0"]
    # The runner, and then, in the same start of that Windows (under arm64
    # Wine each start boots its server and services again, seconds of
    # emulation), a program that looks for drive Z:. Its status is the last
    # line of Z_LOG. Wine 8's cmd finds no `Z:\` even where the drive is
    # there: it looks for the device NUL on it, which every drive has.
    # Wine's services hold a pipe open after the program: files only.
    z_log.unlink(missing_ok=True)
    script = ('z_log=$1; shift; "$@"; status=$?\n'
              'wine cmd /c "if exist Z:\\nul exit 7" >"$z_log" 2>&1\n'
              'echo "the drive Z: check ended with $?" >>"$z_log"\n'
              'exit $status')
    with open(log, "wb") as output:
        return subprocess.run(wine(args, prefix, *extra, "sh", "-c", script, "sh", str(z_log),
                                   "wine", *words), env=wine_env(args),
                              cwd=prefix / "drive_c", stdin=subprocess.DEVNULL,
                              stdout=output, stderr=subprocess.STDOUT).returncode


def z_check(z_log):
    """What the program after the runner found of drive Z:, as a problem,
    or None if it found none."""
    text = z_log.read_text(errors="replace") if z_log.exists() else ""
    said = re.search(r"^the drive Z: check ended with (\d+)$", text, re.M)
    if not said:
        return "the program that looks for drive Z: did not run after the runner"
    if said[1] == "7":
        return "a program finds drive Z:"
    if said[1] != "0":
        return f"the program that looks for drive Z: ended with {said[1]}: {text.strip()}"
    return None


def read_summary(path):
    """Each part's state and words, and the `left out` and `retried`
    lines' words."""
    parts, left_out, retried = {}, [], []
    if not path.exists():
        return parts, left_out, retried
    for line in path.read_text(encoding="utf-8").splitlines():
        match = re.match(r"(passed|FAILED|not run|left out|retried) +(\S+): (.*)", line)
        if match and match[1] == "left out":
            left_out.append(f"{match[2]}: {match[3]}")
        elif match and match[1] == "retried":
            retried.append(match[3])
        elif match:
            parts[match[2]] = (match[1], match[3])
    return parts, left_out, retried


# What a System32 that cannot be written leaves out, on each Windows.
NOT_ADMINISTRATOR = "System32 cannot be written here: run as an administrator"
WITHOUT_SYSTEM32 = {
    "wine8-win64": [f"i386: Wow64.System32IsRedirectedAndSysnativeIsNot: {NOT_ADMINISTRATOR}",
                    f"x64: X64.System32IsTheSixtyFourBitFolder: {NOT_ADMINISTRATOR}"],
    "arm64": [],
}


def without_system32_said(source):
    """What the arm64 part says where System32 cannot be written: every
    case of the suite passed but those that copy a program there."""
    sys.path.insert(0, str(source / "tests" / "arm64"))
    import run_cases
    cases = run_cases.status_and_stream_cases()
    left = sum(case.native_only for case in cases)
    return {"arm64": {"arm64.status_and_streams":
                      f"{len(cases) - left} of {len(cases)} cases passed, {left} left out"}}


def counts(xml):
    """Tests, failures and errors of a JUnit file, and whether it is one."""
    try:
        root = ElementTree.parse(xml).getroot()
    except (OSError, ElementTree.ParseError):
        return None
    suites = [root] if root.tag == "testsuite" else root.iter("testsuite")
    total = [0, 0]
    for suite in suites:
        total[0] += int(suite.get("tests", 0))
        total[1] += int(suite.get("failures", 0)) + int(suite.get("errors", 0))
    return total


def check(args, results, parts, left_out, status, began):
    problems = []
    if not parts:
        return ["no summary.txt"]
    asked = args.only.split(",") if args.only else PARTS
    for part in PARTS:
        state, what = parts.get(part, (None, ""))
        if part not in asked:
            if state:
                problems.append(f"{part} was not asked for, but is in the summary")
            continue
        if args.fault:
            want = "FAILED" if part == "i386" else state
            if part == "i386" and FAULTS[args.fault] not in what:
                problems.append(f"i386 does not say {FAULTS[args.fault]!r}: {what}")
        elif args.swap:
            # A host part there runs its machine's image, the swapped one:
            # it fails, with its failed cases in its XML (the runner's of a
            # host or arm64 part, whatever bytes the cases' failures hold).
            swapped = part.split(".")[0] == args.swap or part.startswith("hosts.")
            want = "FAILED" if swapped else state
            if swapped and state == "FAILED":
                got = counts(results / f"{part}.xml")
                if not got or not got[1]:
                    problems.append(f"{part}: FAILED, but its XML says {got}")
        else:
            passing = PASSING[args.windows]
            if args.code_page_932:
                # The host tests' texts are for code page 1252: not run.
                passing = [f"{image}.cp932" for image in passing if image in ("i386", "x64")]
            want = "passed" if part in passing else "not run"
        if state != want:
            problems.append(f"{part}: {state or 'not in the summary'}, want {want}: {what}")
        elif state == "not run" and not what:
            problems.append(f"{part}: not run, with no reason")
        elif state == "passed":
            got = counts(results / f"{part}.xml")
            if not got or got[0] == 0 or got[1]:
                problems.append(f"{part}: passed, but its XML says {got}")
    if args.read_only_system32:
        for line in WITHOUT_SYSTEM32.get(args.windows, []):
            if line.split(":")[0] in asked and line not in left_out:
                problems.append(f"no line `left out {line}`")
        for part, said in without_system32_said(args.source).get(args.windows, {}).items():
            if said not in parts.get(part, ("", ""))[1]:
                problems.append(f"{part} does not say {said!r}: {parts.get(part)}")
    want_status = 1 if args.swap or args.fault else 0
    if status != want_status:
        problems.append(f"run-tests.cmd ended with {status}, want {want_status}")
    if counts(results / "plainsh-tests.xml") is None:
        problems.append("plainsh-tests.xml is not JUnit XML")
    else:
        # Each part that passed has its seconds there, the run's at most.
        times = {case.get("name"): case.get("time") for case in
                 ElementTree.parse(results / "plainsh-tests.xml").getroot().iter("testcase")}
        for part, (state, _) in parts.items():
            if state == "passed" and part in asked:
                seconds = times.get(part)
                if not seconds or not re.fullmatch(r"\d+\.\d{3}", seconds) or \
                        float(seconds) > time.monotonic() - began:
                    problems.append(f"{part}: its time in plainsh-tests.xml is {seconds!r}")
    return problems


def of_prefix(prefix, word):
    """The processes of PREFIX whose command line holds WORD."""
    found = []
    for proc in pathlib.Path("/proc").iterdir():
        try:
            if word in (proc / "cmdline").read_bytes() and \
                    b"WINEPREFIX=%s\0" % bytes(prefix) in (proc / "environ").read_bytes() + b"\0":
                found.append(int(proc.name))
        except (OSError, ValueError):
            continue
    return found


def names_of(pids):
    """The names of those of PIDS that are still there, sorted."""
    names = []
    for pid in pids:
        try:
            names.append(pathlib.Path(f"/proc/{pid}/comm").read_text(errors="replace").strip())
        except OSError:
            continue
    return sorted(names)


def end_prefix(prefix):
    """Ends every process of PREFIX that is left: what a server that ended
    under a run leaves, Wine's services, blocked on it for good outside the
    run's session. Their names."""
    pids = of_prefix(prefix, b"")
    names = names_of(pids)
    for pid in pids:
        try:
            os.kill(pid, signal.SIGKILL)
        except OSError:
            continue
    return names


def left_running(prefix):
    """The names of PREFIX's processes that are still there 10 s after its
    server was ended."""
    for _ in range(20):
        pids = of_prefix(prefix, b"")
        if not pids:
            return []
        time.sleep(0.5)
    return names_of(pids)


def stop_server(args, prefix):
    """Ends the prefix's server, which writes the registry as it goes.
    arm64 Wine's ended with the start of arm64-run.sh that ran it."""
    if args.windows != "arm64":
        subprocess.run(wine(args, prefix, "wineserver", "-k"), env=wine_env(args),
                       stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL)


def crash(prefix):
    """Once the hanging program's grandchild runs in PREFIX, and the watch
    has seen it (it looks first 1 s after the start), the prefix's server
    crashes as Wine 8's was seen to: SIGSEGV, whose handler says so."""
    for _ in range(240):
        servers = of_prefix(prefix, b"wineserver")
        if servers and (prefix / "drive_c" / "plainsh-hang-started").exists():
            time.sleep(2)
            for server in servers:
                os.kill(server, signal.SIGSEGV)
            print(f"made the server, process {' '.join(map(str, servers))}, crash")
            return
        time.sleep(0.5)
    print("FAILED: the hanging program's grandchild did not run within 2 minutes")


def prove(args, prefix, log, z_log, crash_server):
    """Runs the bundle's runner in a fresh PREFIX, its output in LOG: its
    status, the prefix's drive C:, the bundle's folder there, and when it
    began. With CRASH_SERVER, the i386 part's program hangs, and the
    prefix's server is made to crash under it."""
    make_prefix(args, prefix)
    drive, folder = unpack(args, prefix)
    if crash_server:
        shutil.copyfile(args.hang, drive / folder / "i386" / "plainsh_win32_tests.exe")
        threading.Thread(target=crash, args=(prefix,), daemon=True).start()
    words = ["cmd", "/c", f"C:\\{folder}\\run-tests.cmd"]
    if args.only:
        words += ["/only", args.only]
    if args.fault:
        words += ["/require", "i386"]
    if args.fault == "hang":
        words += ["/limit", "3"]
    system = [prefix / "drive_c" / "windows" / folder for folder in ("system32", "syswow64")]
    system = [folder for folder in system if folder.is_dir()]
    if args.read_only_system32:
        subprocess.run(["chattr", "+i"] + [str(folder) for folder in system], check=True)
    began = time.monotonic()
    try:
        status = run(args, prefix, words, log, z_log)
    finally:
        if args.read_only_system32:
            subprocess.run(["chattr", "-i"] + [str(folder) for folder in system], check=True)
    return status, drive, folder, began


def keep_results(args, name, bundle, results):
    """The runner's results, kept outside the prefix, which goes once the
    proof has passed: in WORK/results/TEST (the CTest test's name, else the
    proof's), with managers.json, the bundle's managers' PACKAGE-VERSION by
    their folders, for the list of cases run (scripts/measure/case-list.py)."""
    kept = args.work / "results" / (os.environ.get("PLAINSH_RUNNING_TEST") or name)
    shutil.rmtree(kept, ignore_errors=True)
    if not results.is_dir():
        return
    shutil.copytree(results, kept, ignore=shutil.ignore_patterns("work"))
    managers = {}
    for manifest in sorted((bundle / "hosts").glob("*/package.json")):
        said = json.loads(manifest.read_text(encoding="utf-8"))
        managers[manifest.parent.name] = f"{said['name']}-{said['version']}"
    (kept / "managers.json").write_text(json.dumps(managers, indent=1) + "\n")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("windows", choices=sorted(PASSING))
    parser.add_argument("--source", type=pathlib.Path, required=True)
    parser.add_argument("--bundle", type=pathlib.Path, required=True)
    parser.add_argument("--work", type=pathlib.Path, required=True)
    parser.add_argument("--node", type=pathlib.Path)
    parser.add_argument("--root", type=pathlib.Path)
    parser.add_argument("--swap")
    parser.add_argument("--only", default="")
    parser.add_argument("--code-page-932", action="store_true")
    parser.add_argument("--read-only-system32", action="store_true")
    parser.add_argument("--fault", choices=sorted(FAULTS))
    parser.add_argument("--name", help="the proof's own, in its folders' names")
    parser.add_argument("--hang", type=pathlib.Path)
    parser.add_argument("--crash-server", action="store_true")
    parser.add_argument("--shard", help="INDEX/COUNT: GoogleTest's shard of each part's cases")
    args = parser.parse_args()
    # The prefix is this proof's alone: its server and its programs run on
    # one CPU, which halves an images part's time. Not under qemu, where
    # each emulated thread (Node.js's compiler's, its collector's) is one of
    # the machine's, and they would queue there.
    if args.windows != "arm64":
        one_cpu.take()
    if args.fault:
        args.only = "i386"
    for path in ("source", "bundle", "work", "node", "root", "hang"):
        if getattr(args, path):
            setattr(args, path, getattr(args, path).resolve())
    name = args.windows + (f"-swap-{args.swap}" if args.swap else "") + \
        (f"-{args.name}" if args.name else "") + \
        ("-cp932" if args.code_page_932 else "") + \
        ("-read-only-system32" if args.read_only_system32 else "") + \
        (f"-{args.fault}" if args.fault else "") + \
        (f"-shard{args.shard.replace('/', 'of')}" if args.shard else "")
    if args.read_only_system32 and os.geteuid() != 0:
        print("not run: chattr +i, which makes System32 read-only for Wine, needs root")
        return 77
    prefix = args.work / name
    args.work.mkdir(parents=True, exist_ok=True)
    log = args.work / f"{name}-run.log"  # PREFIX.log is wine.sh's
    z_log = args.work / f"{name}-z.log"
    status, drive, folder, began = prove(args, prefix, log, z_log, args.crash_server)
    text = log.read_text(errors="replace")
    lost = re.search(LOST, text)
    if status and lost:
        # The platform failed the run: once more, in a fresh prefix. What
        # the first run said fails nothing by itself.
        for line in text.splitlines():
            if line != NOISE:
                print("first run: " + line.replace("FAILED: ", "failed: "))
        why = f"the Wine server ended under the run ({lost[1]})" + \
            (": it crashed" if CRASHED in text else "")
        print(f"the run is made once more, in a fresh prefix: {why}")
        retried_here = [why]
        left = end_prefix(prefix)
        if left:
            print(f"ended what the first run left running: {' '.join(sorted(left))}")
        status, drive, folder, began = prove(args, prefix, log, z_log, False)
    else:
        retried_here = []
    for line in log.read_text(errors="replace").splitlines():
        if line != NOISE:
            print(line)
    results = drive / folder / "results"
    keep_results(args, name, drive / folder, results)
    parts, left_out, retried = read_summary(results / "summary.txt")
    # A run made again because this proof made its server crash is no
    # failure of the platform's, for make test's closing report to name.
    if args.crash_server:
        for why in retried_here:
            print(f"made again, as this proof asks: {why}")
    else:
        retried = retried_here + retried
    problems = check(args, results, parts, left_out, status, began)
    if args.crash_server and not any(why.endswith(": it crashed") for why in retried_here):
        problems.append("the server crashed under the run, which was not made again")
    if args.crash_server:
        # Nothing of either run outlives the proof: of the first, Wine's
        # services, blocked on the server that crashed.
        stop_server(args, prefix)
        left = left_running(prefix)
        if left:
            problems.append(f"processes of the prefix left running: {' '.join(left)}")
    if args.fault == "hang":
        # The grandchild, had it lived on, leaves its mark by now.
        time.sleep(max(0.0, began + HANG_MARK_SECONDS + 5 - time.monotonic()))
        if not (drive / "plainsh-hang-started").exists():
            problems.append("the hanging test program's grandchild never started")
        if (drive / "plainsh-hang-outlived").exists():
            problems.append("the hanging test program's grandchild outlived the part")
    # Each start that the platform failed and a test made again, as the
    # runner's summary says it (shown above), once more in the words that
    # make test's closing report collects.
    for why in retried:
        print("plainsh-retry: " + why)
    # The same Windows, after the runner: no program of it finds drive Z:.
    z_problem = z_check(z_log)
    if z_problem:
        problems.append(z_problem)
    for problem in problems:
        print(f"FAILED: {problem}")
    if problems:
        for part_log in sorted(results.glob("*.log")):
            text = part_log.read_text(errors="replace")
            if "FAILED" in text or "Failure" in text:
                print(f"--- {part_log.name} (its last lines)")
                print("\n".join(text.splitlines()[-40:]))
        return 1
    print(f"ok: {name}: the runner's summary is as this Windows wants it")
    # A prefix with its copies of the bundle and Node.js takes up to 1.3 GB:
    # one that passed is not kept, one that failed is, to be looked into.
    # Its server goes first, which would write the registry again after.
    stop_server(args, prefix)
    for folder in (prefix, pathlib.Path(f"{prefix}.tmp")):
        shutil.rmtree(folder, ignore_errors=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
