#!/usr/bin/env python3
"""The arm64 image end to end, under arm64 Wine through qemu-user.

run_cases.py SUITE --source DIR --programs DIR --root ROOT --prefix PREFIX

The programs that run inside Wine are native arm64 ones with no C runtime
(tests/arm64): test_launcher.exe starts each case as a host starts plainsh,
with CreateProcessW and an exact command line, and keeps its output, errors
and status in files, which this side then checks. One start of Wine runs a
whole suite, as each start costs seconds under emulation.

SUITE is `prefix`, which makes the Wine prefix that the others share, one
of the suites below, `write`, which writes both suites' cases into a
folder of their own (--out) for the test bundle's runner to start and
check on Windows, or `host`: the Node.js cases of tests/hosts/host_test.js
(--cases, separated by commas) under the arm64 Node.js given (--node), in one
start of it, with the arm64 plainsh.exe and test child, and a manager's
program (--cli) for its cases; then what the npm package (--package, its
tarball) gives that Node.js as its shell.
"""
import argparse
import json
import os
import pathlib
import shutil
import subprocess
import sys
import tarfile

LIMIT = 25599  # the longest command, in UTF-8 bytes


class Case:
    """One start of a program, and what must come of it."""

    def __init__(self, why, line, status=0, out=b"", err=b"", stdin=b"",
                 app="plainsh.exe", native_only=False, system32=b"",
                 err_begins=False):
        self.why = why
        self.line = line  # the command line, as text
        self.status = status
        self.out = out
        self.err = err
        # Only the errors' beginning is wanted: what follows is the system's
        # message, in its own words and language.
        self.err_begins = err_begins
        self.stdin = stdin
        self.app = app  # the program, one of the test programs
        # The case needs the child copied into System32 as NATIVE_ONLY; and
        # its output is then System32's path, as Windows spells it, and
        # `system32` after it.
        self.native_only = native_only
        self.system32 = system32


def child_line(words):
    """What test_child.exe's `line` mode writes for the ASCII words given."""
    return ("test_child.exe " + words).encode("ascii")


def child_wline(words):
    """What its `wline` mode writes: the UTF-16 line."""
    return ("test_child.exe " + words).encode("utf-16-le")


def command_line_cases():
    """The split and the join: what the child's command line is."""
    table = [
        ("separate words", "plainsh -c test_child.exe line a b", "line a b "),
        ("one quoted word", 'plainsh -c "test_child.exe line a b"', "line a b "),
        ("option word /c", "plainsh /c test_child.exe line a", "line a "),
        ("empty option word", 'plainsh "" test_child.exe line a', "line a "),
        ("blanks between words fold", "plainsh  -c\t test_child.exe   line  a",
         "line a "),
        ("tabs inside a group stay", 'plainsh -c test_child.exe line "a\tb"',
         "line a\tb "),
        ("escaped quotes reach the child",
         'plainsh -c test_child.exe line \\"a b\\"', 'line "a b" '),
        ("an empty word keeps its space",
         'plainsh -c test_child.exe line "" x', "line  x "),
        ("backslashes not before a quote stay",
         'plainsh -c test_child.exe line C:\\dir\\ "C:\\a b\\\\"',
         "line C:\\dir\\ C:\\a b\\ "),
        ("2n backslashes and a quote: n, and the quote groups",
         'plainsh -c test_child.exe line a\\\\\\\\"b c"',
         "line a\\\\b c "),
        ("2n+1 backslashes and a quote: n and a quote",
         'plainsh -c test_child.exe line a\\\\\\"b', 'line a\\"b '),
        ('"" inside a group gives a quote and ends the group',
         'plainsh -c test_child.exe line "a ""b"" c" d',
         'line a "b c d '),
        ("an unclosed group runs to the end",
         'plainsh -c test_child.exe line "a  b', "line a  b "),
        ("quoted program name",
         '"C:\\some where\\plainsh.exe" -c test_child.exe line a', "line a "),
        ("a word may follow the program's closing quote at once",
         '"plainsh"-c test_child.exe line a', "line a "),
        ("a quote inside an unquoted program name is plain",
         'plain"sh -c test_child.exe line a', "line a "),
        ("a leading blank gives an empty program name",
         " -c test_child.exe line a", "line a "),
        ("shell syntax is only text",
         "plainsh -c test_child.exe line a&b|c>d %PATH% ^x",
         "line a&b|c>d %PATH% ^x "),
    ]
    cases = [Case(why, line, out=child_line(words))
             for why, line, words in table]

    unicode = [
        ("Greek, Cyrillic, CJK and Hangul", "λόγος привет 中文 한국어",
         "λόγος привет 中文 한국어"),
        ("in quoted groups", '"λόγος привет" "中文\t한국어"',
         "λόγος привет 中文\t한국어"),
        ("next to escaped quotes", '\\"中文\\" "\\"한국어 λ\\""',
         '"中文" "한국어 λ"'),
        ("outside the BMP", '😀 𝄞 "𠀀 𝒳"', "😀 𝄞 𠀀 𝒳"),
        ("combining marks", 'e\u0301 "a\u0308\u0323 x"', "e\u0301 a\u0308\u0323 x"),
    ]
    cases += [Case(why, "plainsh -c test_child.exe wline " + words,
                   out=child_wline("wline " + child + " "))
              for why, words, child in unicode]

    head = "test_child.exe line "
    fits = head + "x" * (LIMIT - len(head) - 1)
    cases.append(Case("the longest command reaches the child whole",
                      "plainsh -c " + fits, out=(fits + " ").encode("ascii")))
    cases.append(Case("one byte more is refused, with no child",
                      "plainsh -c " + fits + "y", status=1))
    wide = "test_child.exe wline "
    cjk = 5000  # three UTF-8 bytes each
    wide_fits = wide + "中" * cjk + "x" * (LIMIT - len(wide) - 3 * cjk - 1)
    cases.append(Case("the limit counts UTF-8 bytes",
                      "plainsh -c " + wide_fits,
                      out=(wide_fits + " ").encode("utf-16-le")))
    cases.append(Case("a character more of three bytes is refused",
                      "plainsh -c " + wide_fits + "中", status=1))
    return cases


NATIVE_ONLY = "plainsh_test_native_only.exe"


# Each status beside what each program ends with: plainsh.exe's 0 once the
# child has run, plainsh-status.exe's the child's own, all 32 bits of it.
STATUS_TABLE = [
    ("test_child.exe exit 0", 0, 0),
    ("test_child.exe exit 1", 0, 1),
    ("test_child.exe exit 3", 0, 3),
    ("test_child.exe exit 255", 0, 255),
    ("test_child.exe exit 256", 0, 256),
    ("test_child.exe exit 259", 0, 259),  # STILL_ACTIVE
    ("test_child.exe exit 2147483647", 0, 0x7FFFFFFF),
    ("test_child.exe exit 2147483648", 0, 0x80000000),
    ("test_child.exe exit 3221225786", 0, 0xC000013A),
    ("no-such-program-here.exe a", 1, 1),
    ("test_unloadable_child.exe a", 0, 0xC0000135),  # STATUS_DLL_NOT_FOUND
]


def status_table_cases():
    """Each row through each program; plainsh-status.exe says why it could
    not start one."""
    cases = []
    for command, plainsh, status in STATUS_TABLE:
        cases.append(Case(f"plainsh.exe: {command}", "plainsh -c " + command,
                          status=plainsh))
        said = plainsh == 1
        name = command.split(" ")[0]
        cases.append(Case(
            f"plainsh-status.exe: {command}", "plainsh -c " + command,
            app="plainsh-status.exe", status=status, err_begins=said,
            err=f'plainsh-status: cannot start "{name}": '.encode("ascii")
            if said else b""))
    return cases


def status_and_stream_cases():
    """Statuses, the standard handles, and which programs are found."""
    binary = bytes(range(256)) * 64 + b"line one\r\nline two\n\x1a"
    return status_table_cases() + [
        Case("the child's status is not passed on",
             "plainsh -c test_child.exe exit 7"),
        Case("an empty command line", "", status=1),
        Case("only the program's name", "plainsh", status=1),
        Case("only an option word", "plainsh -c", status=1),
        Case("a trailing blank is no word", "plainsh -c   ", status=1),
        Case("an empty program name", 'plainsh -c ""', status=1),
        Case("no program of that name",
             "plainsh -c no-such-program-here.exe a", status=1),
        Case("standard input reaches the child, byte for byte",
             "plainsh -c test_child.exe cat", stdin=binary, out=binary),
        Case("the child's errors arrive on standard output only",
             "plainsh -c test_child.exe stderr oops", out=b"oops"),
        Case("a child that cannot load, started directly",
             "test_unloadable_child.exe", app="test_unloadable_child.exe",
             status=0xC0000135),  # STATUS_DLL_NOT_FOUND
        Case("a child that cannot load has run, as far as plainsh can tell",
             "plainsh -c test_unloadable_child.exe a"),
        Case(".exe is added to a name without an extension",
             "plainsh -c test_child line x", out=b"test_child line x "),
        Case("a program only in System32, by its name",
             "plainsh -c " + NATIVE_ONLY + " line x",
             out=f"{NATIVE_ONLY} line x ".encode("ascii"), native_only=True),
        Case("a program only in System32 is native there: its path",
             "plainsh -c " + NATIVE_ONLY + " path", native_only=True,
             out=b"C:\\windows\\system32\\" + NATIVE_ONLY.encode("ascii"),
             system32=b"\\" + NATIVE_ONLY.encode("ascii")),
        Case("System32's own cmd.exe, by its name",
             "plainsh -c cmd.exe /c echo native& exit 5",
             out=b"native\r\n"),
    ]


def windows_path(path):
    """The path as Wine's drive Z: shows a Linux path."""
    return "Z:" + str(path).replace("/", "\\")


class Wine:
    """Runs arm64 Wine programs in the prefix, through wine.sh, which hands
    Wine only its own short environment and the words given."""

    def __init__(self, args):
        self.args = args
        self.command = [str(args.source / "scripts" / "env" / "wine.sh"), "arm64",
                        str(args.prefix)]
        folders = [args.source, args.programs, args.work]
        if args.node:
            folders.append(args.node.parent)
        if args.cli:
            folders.append(args.cli.parent.parent)  # the package's folder
        self.env = dict(os.environ, PLAINSH_WINE_ROOT=str(args.root),
                        PLAINSH_WINE_BINDS=":".join(map(str, folders)))

    def run(self, *words, log, env=None):
        variables = [f"{name}={value}" for name, value in (env or {}).items()]
        # Wine's services wait seconds on a pipe for output: files only.
        with open(log, "wb") as output:
            return subprocess.run(self.command + variables + list(words), env=self.env,
                                  stdin=subprocess.DEVNULL, stdout=output,
                                  stderr=subprocess.STDOUT).returncode


def make_prefix(args, wine):
    """The lane's prefix, made anew as every Wine prefix of the tests is."""
    for folder in (args.prefix, pathlib.Path(f"{args.prefix}.tmp")):
        shutil.rmtree(folder, ignore_errors=True)
    args.prefix.parent.mkdir(parents=True, exist_ok=True)
    status = subprocess.run(wine.command, env=wine.env, stdin=subprocess.DEVNULL).returncode
    if status:
        print(f"FAILED: wine.sh gave {status}")
        return 1
    print(f"made the arm64 prefix {args.prefix}")
    return 0


# What the package gives this Node.js as its shell, and what a command run
# through it gets: node.exe probe.js REPORT, with the package's folder and
# the test child's in the environment.
PROBE = """
const fs = require('node:fs');
const shell = require(process.env.PLAINSH_PACKAGE);
const run = require('node:child_process').spawnSync('test_child.exe line a', {
  shell, env: { ...process.env, PATH: `${process.env.PLAINSH_PROGRAMS};${process.env.PATH}` } });
fs.writeFileSync(process.argv[2], JSON.stringify({
  shell, arch: process.arch, status: run.status, out: String(run.stdout) }));
"""


def run_host(args, wine):
    work = args.work / f"host-{args.prefix.name}"
    shutil.rmtree(work, ignore_errors=True)
    work.mkdir(parents=True)
    log = args.work / f"host-{args.prefix.name}.log"
    script = args.source / "tests" / "hosts" / "host_test.js"
    # The package as the release has it, unpacked.
    with tarfile.open(args.package) as tarball:
        tarball.extractall(work / "unpacked")
    package = work / "unpacked" / "package"
    probe, report = work / "probe.js", work / "report.json"
    probe.write_text(PROBE)
    # The host tests' own arguments: a manager's program, and the package's
    # tarball, which a manager case installs.
    tarball = work / args.package.name
    shutil.copyfile(args.package, tarball)
    cli = [windows_path(args.cli), windows_path(tarball)] if args.cli else ["-"]
    # Both in one start of Wine: the second program finds it warm.
    status = wine.run(
        "sh", "-c", 'wine "$@"; status=$?; wine "$1" "$PROBE" "$REPORT" || status=$?; exit $status',
        "sh", str(args.node), windows_path(script), args.cases,
        windows_path(args.programs), windows_path(work), *cli, log=log,
        env={"PROBE": windows_path(probe), "REPORT": windows_path(report),
             "PLAINSH_PACKAGE": windows_path(package),
             "PLAINSH_PROGRAMS": windows_path(args.programs)})
    # Wine 10 says this at every start, of the Unix session it has none of.
    noise = "error: XDG_RUNTIME_DIR is invalid or not set in the environment."
    for line in log.read_text(errors="replace").splitlines():
        if line != noise:
            print(line)
    failures = 1 if status else 0
    if status:
        print(f"FAILED: {args.node} gave {status}")
    got = json.loads(report.read_text()) if report.exists() else {}
    want = windows_path(package / "ARM64" / "plainsh.exe")
    for what, ok in (
            (f"require('plainsh') is {got.get('shell')}, want {want}",
             str(got.get("shell", "")).lower() == want.lower()),
            (f"that Node.js is {got.get('arch')}", got.get("arch") == "arm64"),
            (f"through it, status {got.get('status')} and {got.get('out')!r}",
             got.get("status") == 0 and got.get("out") == "test_child.exe line a ")):
        print(f"{'ok' if ok else 'FAILED'}: {what}")
        failures += not ok
    return 1 if failures else 0


def run_suite(args, wine, cases):
    folder = args.work / args.suite
    shutil.rmtree(folder, ignore_errors=True)
    folder.mkdir(parents=True)
    for n, case in enumerate(cases):
        app = windows_path(args.programs / case.app)
        (folder / f"{n}.app").write_bytes(app.encode("utf-16-le"))
        (folder / f"{n}.line").write_bytes(case.line.encode("utf-16-le"))
        (folder / f"{n}.in").write_bytes(case.stdin)
    log = args.work / f"{args.suite}.log"
    status = wine.run("wine", str(args.programs / "test_launcher.exe"),
                      windows_path(folder), log=log)
    failures = 0
    if status:
        sys.stdout.write(log.read_text(errors="replace")[-3000:])
        print(f"FAILED: the launcher gave {status}")
        failures += 1
    for n, case in enumerate(cases):
        got = {}
        for part in ("status", "out", "err"):
            file = folder / f"{n}.{part}"
            got[part] = file.read_bytes() if file.exists() else None
        want_status = f"{case.status:08x}".encode("ascii")
        problems = []
        if got["status"] != want_status:
            problems.append(f"status {got['status']!r}, want {want_status!r}")
        if case.err_begins and got["err"]:
            got["err"] = got["err"][:len(case.err)]
        for part, want in (("out", case.out), ("err", case.err)):
            if got[part] != want:
                problems.append(f"{part} {shown(got[part])}, want {shown(want)}")
        if problems:
            failures += 1
            print(f"FAILED: {case.why}: {case.line[:120]!r}")
            for problem in problems:
                print("  " + problem)
        else:
            print(f"ok: {case.why}")
    print(f"{len(cases) - failures} of {len(cases)} cases passed")
    return 1 if failures else 0


def write_cases(out):
    """Each suite's cases in OUT/SUITE, as the bundle's runner reads them:
    besides what the launcher reads, N.why (UTF-8), the status, output and
    errors wanted (N.want-status, N.want-out, N.want-err), and the flags
    N.native-only and N.system32 for the System32 cases, and N.err-begins
    where only the errors' beginning is wanted."""
    for suite, cases in (("command_line", command_line_cases()),
                         ("status_and_streams", status_and_stream_cases())):
        folder = out / suite
        shutil.rmtree(folder, ignore_errors=True)
        folder.mkdir(parents=True)
        for n, case in enumerate(cases):
            files = {
                "app": case.app.encode("utf-16-le"),
                "line": case.line.encode("utf-16-le"),
                "in": case.stdin,
                "why": case.why.encode("utf-8"),
                "want-status": f"{case.status:08x}".encode("ascii"),
                "want-out": case.system32 or case.out,
                "want-err": case.err,
            }
            if case.native_only:
                files["native-only"] = b""
            if case.system32:
                files["system32"] = b""
            if case.err_begins:
                files["err-begins"] = b""
            for part, data in files.items():
                (folder / f"{n}.{part}").write_bytes(data)
    return 0


def shown(data):
    if data is None:
        return "no file"
    text = repr(data)
    return text if len(text) < 300 else f"{text[:300]}... ({len(data)} bytes)"


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("suite", choices=["prefix", "command_line",
                                          "status_and_streams", "host",
                                          "write"])
    parser.add_argument("--out", type=pathlib.Path)
    parser.add_argument("--node", type=pathlib.Path)
    parser.add_argument("--package", type=pathlib.Path)
    parser.add_argument("--cli", type=pathlib.Path)
    parser.add_argument("--cases", default="")
    parser.add_argument("--source", type=pathlib.Path)
    parser.add_argument("--programs", type=pathlib.Path)
    parser.add_argument("--root", type=pathlib.Path)
    parser.add_argument("--prefix", type=pathlib.Path)
    args = parser.parse_args()
    if args.suite == "write":
        return write_cases(args.out)
    for needed in ("source", "programs", "root", "prefix"):
        if getattr(args, needed) is None:
            parser.error(f"{args.suite} needs --{needed}")
    args.work = args.prefix.parent / "arm64-cases"
    args.work.mkdir(parents=True, exist_ok=True)
    wine = Wine(args)
    if args.suite == "prefix":
        return make_prefix(args, wine)
    if args.suite == "host":
        return run_host(args, wine)
    if args.suite == "command_line":
        return run_suite(args, wine, command_line_cases())
    native = args.prefix / "drive_c/windows/system32" / NATIVE_ONLY
    shutil.copyfile(args.programs / "test_child.exe", native)
    try:
        return run_suite(args, wine, status_and_stream_cases())
    finally:
        native.unlink()


if __name__ == "__main__":
    sys.exit(main())
