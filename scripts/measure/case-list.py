#!/usr/bin/env python3
"""Every case that a run of the tests passed, with the Windows and the host
that it ran under:
  case-list.py TREE...
prints a line CASE<TAB>WINDOWS<TAB>HOST for each, sorted, from each test
tree's last run: its results (TREE/results.xml, CTest's JUnit) for which
tests passed (or CTest's log), and its tests' commands (ctest --show-only=json-v1) for what
each ran. A Windows test is its GoogleTest case, under the test's Windows,
with the tree's image (its arch and compiler) as the host; a host test,
its host_test.js case under Node.js (its package's folder), the manager
that it drives and the tree's image; the Node.js for ARM64's, each case
under arm64 Wine; a proof of the test bundle, each case of each part's
JUnit XML that the proof kept (bundle-proofs/results/TEST), under the
proof's Windows, with the image for its Node.js's machine (the plan's) and
the managers that the bundle carries. Any other test is one case of its
own name, under the tree's Windows (or none, "-"), with the tree's image.
A measurement, not a test: to hold one commit's list against another's.
"""
import json
import os
import pathlib
import re
import subprocess
import sys
import xml.etree.ElementTree as ElementTree

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent.parent / "env"))
import matrix  # noqa: E402  (the test world's facts' one reader)


def passed(tree):
    """The tests that passed in TREE's last run, by name: from its JUnit, or
    where a commit wrote none, CTest's own log."""
    results = tree / "results.xml"
    if not results.exists():
        log = tree / "Testing" / "Temporary" / "LastTest.log"
        found, test = set(), None
        for line in log.read_text(errors="replace").splitlines() if log.exists() else []:
            match = re.match(r"\d+/\d+ Testing: (\S+)", line)
            if match:
                test = match[1]
            elif line == "Test Passed." and test:
                found.add(test)
        return found
    return {case.get("name") for case in ElementTree.parse(results).getroot().iter("testcase")
            if case.get("status") == "run" and case.find("failure") is None
            and case.find("skipped") is None}


def image_of(tree):
    """The tree's image, as its toolchain names it: ARCH COMPILER."""
    cache = (tree / "CMakeCache.txt").read_text(errors="replace")
    toolchain = re.search(r"^CMAKE_TOOLCHAIN_FILE:\w+=(.*)$", cache, re.M)
    if not toolchain:
        return "linux"
    name = os.path.basename(toolchain[1])
    arch = "i386" if name.startswith("i686") else "x64" if name.startswith("x86_64") else \
        "arm64" if name.startswith("aarch64") else name
    return f"{arch} {'Clang' if 'clang' in name else 'GNU'}"


def package(path):
    """The hosts cache's folder of a host program's PATH: PACKAGE-VERSION."""
    words = re.split(r"[\\/]", path)
    return words[words.index("hosts") + 1] if "hosts" in words[:-1] else "-"


def proof_cases(test, command, results, plan):
    """(CASE, WINDOWS, HOST) of each case that a proof's parts passed."""
    windows = command[command.index("--source") - 1]
    node = package(command[command.index("--node") + 1]) if "--node" in command else "-"
    images = {f"{host['package']}-{host['version']}": host.get("image")
              for host in plan["hosts"].values()}
    folder = results / test
    managers = {}
    carried = folder / "managers.json"
    if carried.exists():
        managers = json.loads(carried.read_text())
    kinds = {part["name"]: part for part in plan["parts"]}
    found = []
    for xml in sorted(folder.glob("*.xml")):
        part = kinds.get(xml.stem)
        if not part:
            continue
        if part["kind"] in ("HOST", "RECIPE"):
            cli = managers.get(part["what"], "-") if part["what"] else "-"
            host = f"{node} {cli} image {images.get(node)} GNU"
        else:
            host = f"image {part['what'] if part['kind'] != 'ARM64' else 'arm64'} GNU"
        try:
            root = ElementTree.parse(xml).getroot()
        except ElementTree.ParseError as error:
            sys.exit(f"case-list.py: {xml}: {error}")
        for case in root.iter("testcase"):
            if case.find("failure") is not None or case.find("skipped") is not None:
                continue
            name = case.get("name")
            if part["kind"] in ("IMAGE", "CODE_PAGE_932"):
                name = f"{case.get('classname')}.{name}"
            elif part["kind"] == "ARM64":
                name = f"{part['name']}.{name}"
            found.append((name, windows, host))
    return found


def cases(tree, plan):
    tree = pathlib.Path(tree).resolve()
    if not (tree / "CTestTestfile.cmake").exists():
        return []
    # First: CTest writes its log anew even for --show-only.
    ok = passed(tree)
    said = json.loads(subprocess.run(["ctest", "--show-only=json-v1"], cwd=tree, check=True,
                                     capture_output=True, text=True).stdout)
    image = image_of(tree)
    found = []
    for test in said["tests"]:
        name, command = test["name"], test.get("command", [])
        if name not in ok:
            continue
        env = {}
        for prop in test.get("properties", []):
            if prop["name"] == "ENVIRONMENT":
                env.update(value.split("=", 1) for value in prop["value"])
        windows = env.get("PLAINSH_WINDOWS") or \
            (command[command.index("--tree") + 1] if "--tree" in command else "-")
        words = [os.path.basename(word.replace("\\", "/")) for word in command]
        if "prove_bundle.py" in words:
            work = pathlib.Path(command[command.index("--work") + 1])
            found += proof_cases(name, command, work / "results", plan)
            windows = command[command.index("--source") - 1]
            found.append((name, windows, "the bundle"))
        elif "plainsh_win32_tests.exe" in words:
            at = words.index("plainsh_win32_tests.exe") + 1
            filt = command[at].removeprefix("--gtest_filter=")
            found.append((filt, windows, f"image {image}"))
        elif "host_test.js" in words:
            at = words.index("host_test.js")
            case = command[at + 1]
            node = package(command[at - 1])
            cli = package(command[at + 4]) if len(command) > at + 4 and \
                not case.startswith("node.") else "-"
            found.append((case, windows, f"{node} {cli} image {image}"))
        elif "run_cases.py" in words and "--cases" in command:
            node = package(command[command.index("--node") + 1])
            cli = package(command[command.index("--cli") + 1]) if "--cli" in command else "-"
            for case in command[command.index("--cases") + 1].split(","):
                found.append((case, "arm64", f"{node} {cli if not case.startswith('node.') else '-'} "
                              "image arm64 GNU"))
        else:
            found.append((name, windows, "linux" if image == "linux" else f"image {image}"))
    return found


def main(trees):
    if not trees:
        sys.exit(__doc__)
    plan = matrix.load()
    lines = set()
    for tree in trees:
        lines |= {"\t".join(entry) for entry in cases(tree, plan)}
    for line in sorted(lines):
        print(line)


if __name__ == "__main__":
    main(sys.argv[1:])
