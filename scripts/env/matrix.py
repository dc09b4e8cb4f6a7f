#!/usr/bin/env python3
"""The one reader of the test world's file, tests/matrix.json: its facts for
a shell script, the CMake of each test room's tests, and the runners'
tables, as a command; load() and parts() for a Python program.
  matrix.py KEY...                   the value that the KEYs lead to: a text
                                     as it stands, a list or an object's
                                     names one a line (a number KEY indexes
                                     a list)
  matrix.py --table SECTION FIELD... a line for each member of SECTION, an
                                     object: its name and each FIELD's
                                     value, a list's items with commas
                                     between and an empty one as "-"
  matrix.py --file                   the file's path
  matrix.py --cmake FILE             writes FILE, the facts that CMake
                                     takes: each host's pin as host_KEY,
                                     the Windows of each image's tests,
                                     each Wine's root folder and each
                                     Windows's prefix folder, each preset's
                                     tree lanes, the bundle's tree (its
                                     arch and compiler) and managers
  matrix.py --parts-header FILE      writes FILE, the test bundle's table
                                     of parts as its runner's C++ header
  matrix.py --image-filters FILE     writes FILE, the GoogleTest filter of
                                     each image's tests on each kind of
                                     Windows (WINEARCH), as the runner's
                                     C++ header
  matrix.py --host-tests LANES FILE ARCH COMPILER NODE
                                     writes FILE, the CMake of a test
                                     tree's host tests: a call of
                                     plainsh_host_test for each test of
                                     "host_tests" that applies to a tree
                                     of image ARCH built by COMPILER with
                                     the tree lanes LANES (commas between)
                                     running; NODE, a node of this machine,
                                     lists host_test.js's groups. It
                                     prints the hosts that they run, one
                                     a line
  matrix.py --arm64-hosts LANES FILE NODE
                                     the same of the Node.js for ARM64
                                     under arm64 Wine, "host_tests"'s
                                     "arm64" (plainsh_arm64_host)
  matrix.py --image-tests LANES FILE ARCH COMPILER
                                     the same of the tree's Windows tests,
                                     "image_tests" (plainsh_image_tests)
  matrix.py --bundle-proofs LANES FILE
                                     the same of the test bundle's proofs
                                     under Wine, "bundle_proofs"
                                     (plainsh_bundle_proof)
Ends with 2, and says why, where the file has no such value.
"""
import json
import os
import subprocess
import sys

MATRIX = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tests",
                      "matrix.json")


def load():
    """The file, read: what every program takes its facts from."""
    with open(MATRIX, encoding="utf-8") as f:
        return json.load(f)


def parts(plan=None):
    """The test bundle's parts, (NAME, KIND, PROOF) each, in the runners'
    order."""
    parts = (plan or load())["parts"]
    if not parts:
        sys.exit("FAILED: tests/matrix.json has no part")
    return [(part["name"], part["kind"], part["proof"]) for part in parts]


def cmake_facts(plan, file):
    """The facts that CMake takes, as CMake, in FILE."""
    def words(*values):
        return " ".join(json.dumps(str(value)) for value in values)

    fields = ("package", "version", "integrity", "program")
    lines = [f"set(host_{key} {words(*(host[field] for field in fields))})"
             for key, host in plan["hosts"].items()]
    lines += [f"set(PLAINSH_WINDOWS_{image} {words(windows)})"
              for image, windows in plan["image_windows"].items()]
    lines += [f"set(PLAINSH_ROOT_FOLDER_{wine} {words(entry['root'])})"
              for wine, entry in plan["wines"].items()]
    lines.append("set(PLAINSH_PREFIX_FOLDERS " + words(*(f"{windows}={entry['prefix']}" for windows, entry
                                                          in sorted(plan["windows"].items()))) + ")")
    lines += [f"set(PLAINSH_PRESET_TREE_LANES_{preset} {words(*entry['tree_lanes'])})"
              for preset, entry in plan["presets"].items()]
    tree = plan["bundle_tree"]
    lines.append(f"set(PLAINSH_BUNDLE_TREE {words(tree['arch'], tree['compiler'])})")
    lines.append("set(PLAINSH_BUNDLE_MANAGERS " + words(*(f"{manager}={key}" for manager, key
                                                           in plan["host_tests"]["drives"].items())) + ")")
    write(file, "hosts, image_windows, wines, windows, presets, bundle_tree and host_tests",
          "the facts that CMake takes", lines)


def parts_header(plan, file):
    """The bundle's parts as its runner's table, in FILE: a line PART(NAME,
    KIND, WHAT, PROGRAM, PROOF) for each, in the runner's order."""
    parts(plan)
    text = ("// The test bundle's parts, written by the build from tests/matrix.json\n"
            "// (scripts/env/matrix.py --parts-header).\n" + "".join(
                f"PART({json.dumps(part['name'])}, {part['kind']}, {json.dumps(part['what'])}, "
                f"{json.dumps(part['program'])}, {json.dumps(part['proof'])})\n"
                for part in plan["parts"]))
    write_text(file, text)


def image_filters(plan, file):
    """Each image's filter on each kind of Windows, as the runner's table, in
    FILE: a line IMAGE_FILTER(IMAGE, KIND, FILTER) for each, from the runs
    of "image_tests" (the released images' compiler's, all suites)."""
    filters = {}
    for run in plan["image_tests"]["runs"]:
        kind = plan["windows"][run["windows"]]["arch"]
        said = filters.setdefault((run["arch"], kind), run["filter"])
        if said != run["filter"]:
            sys.exit(f"matrix.py: image_tests gives {run['arch']} on {kind} two filters")
    write_text(file, "// Each image's tests on each kind of Windows, written by the build from\n"
               "// tests/matrix.json (scripts/env/matrix.py --image-filters).\n" + "".join(
                   f"IMAGE_FILTER({json.dumps(image)}, {json.dumps(kind)}, {json.dumps(filt)})\n"
                   for (image, kind), filt in filters.items()))


def word(value):
    if isinstance(value, list):
        value = ",".join(value)
    return value or "-"


class Groups:
    """host_test.js's groups of cases, as it lists them under NODE."""

    def __init__(self, node):
        self.node, self.said = node, {}

    def __call__(self, name):
        if name not in self.said:
            script = os.path.join(os.path.dirname(MATRIX), "hosts", "host_test.js")
            self.said[name] = subprocess.run([self.node, script, "--list", name], check=True,
                                             capture_output=True, text=True).stdout.split()
        return self.said[name]

    def cases(self, words):
        """The cases of WORDS: MANAGER.CASE, where CASE @GROUP is each case of
        GROUP, and @GROUP alone the group's own names."""
        cases = []
        for word in words:
            manager, _, bare = word.partition(".")
            if manager.startswith("@"):
                cases += self(manager[1:])
            elif bare.startswith("@"):
                cases += [f"{manager}.{name}" for name in self(bare[1:])]
            else:
                cases.append(word)
        return cases


def applies(entry, lanes, arch=None, compiler=None):
    """Whether an entry of the plan applies here: to a tree of image ARCH
    built by COMPILER, where the tree lanes LANES run (any image, compiler
    or lane where the entry names none)."""
    return entry.get("arch", arch) == arch and entry.get("compiler", compiler) == compiler \
        and entry.get("lane", "") in [""] + lanes


def drive(plan, manager):
    """The host whose program the cases of MANAGER drive."""
    return plan["host_tests"]["drives"].get(manager, manager)


def bundle_runs(plan, lanes, arch, compiler, group):
    """What the bundle's whole proofs run, for a tree of image ARCH built by
    COMPILER: (IMAGE, WINDOWS) for each image part's tests, and (CASE,
    WINDOWS, NODE, CLI, IMAGE) for each host part's cases, as GROUP lists
    them. The bundle carries the programs of the tree that builds it and of
    its twins for the other images, with the same compiler, as the trees of
    those images build them, byte for byte: there a run that would make one
    of them again is left to the proof, so that each case runs once under
    each Windows, host and image. For any other tree, nothing."""
    tree = plan["bundle_tree"]
    images = {part["what"] for part in plan["parts"] if part["kind"] == "IMAGE"}
    if compiler != tree["compiler"] or arch not in images:
        return set()
    runs = set()
    for proof in plan["bundle_proofs"]:
        if not proof.get("whole") or not applies(proof, lanes):
            continue
        windows, node = proof["windows"], proof["node"]
        image = plan["hosts"][node]["image"]
        for part in plan["parts"]:
            what = part["what"]
            if part["kind"] == "IMAGE":
                runs.add((what, windows))
            elif part["kind"] in ("HOST", "RECIPE") and group:
                names = group("node") if not what else [
                    f"{what}.{name}" for name in
                    group("manager" if part["kind"] == "HOST" else "project")]
                cli = drive(plan, what) if what else "-"
                runs |= {(case, windows, node, cli, image) for case in names}
    return runs


def arm64_hosts(plan, lanes, file, node):
    """The Node.js for ARM64 as CMake, in FILE: plainsh_arm64_host(NAME NODE
    CLI CASES), CASES with commas between, CLI - where none needs one."""
    group = Groups(node)
    tree = plan["bundle_tree"]
    proved = bundle_runs(plan, lanes, tree["arch"], tree["compiler"], group)
    lines = []
    for run in plan["host_tests"]["arm64"]:
        host = run["node"]
        cases = [case for case in group.cases(run["cases"])
                 if (case, "arm64", host, "-" if case.startswith("node.") else run.get("cli", "-"),
                     "arm64") not in proved]
        if cases:
            lines.append(f"plainsh_arm64_host({host.removeprefix('arm64_')} {host} "
                         f"{run.get('cli', '-')} {','.join(cases)})")
    write(file, "host_tests", "the Node.js for ARM64 under arm64 Wine", lines)


def host_tests(plan, lanes, file, arch, compiler, node):
    """The tree's host tests as CMake, in FILE: plainsh_host_test(NAME CASE NODE
    CLI WORK WINDOWS [SETS|NEEDS FIXTURE] [ENVIRONMENT NAME=KEY...]), with
    CLI the host that the case's manager drives (- for Node.js's own), and
    the project's fixture: its first project case installs it, the other
    project cases and the bin cases share it; then plainsh_team_test(NODE
    MANAGER CLI) for each of the Linux members' tests."""
    group = Groups(node)
    proved = bundle_runs(plan, lanes, arch, compiler, group)
    lines, keys = [], []
    for run in plan["host_tests"]["runs"]:
        if not applies(run, lanes, arch, compiler):
            continue
        project = group("project")

        def hosts_of(case):
            """The case's manager, its Node.js and the host it drives."""
            manager = case.split(".", 1)[0]
            host = run["node"] if "node" in run else run["nodes"][manager]
            return manager, host, "-" if manager == "node" else drive(plan, manager)

        def shares_project(bare):
            return bare in project or bare.startswith("PackageBin")

        # The cases that the bundle's proof runs are left to it, but for the
        # project's install where a case left here shares the project.
        kept = [case for case in group.cases(run["cases"])
                if (case, run["windows"], *hosts_of(case)[1:], arch) not in proved]
        for case in kept:
            manager, bare = case.split(".", 1)
            first = f"{manager}.{project[0]}"
            if shares_project(bare) and first not in kept:
                kept.insert(kept.index(case), first)
        for case in kept:
            bare = case.split(".", 1)[1]
            manager, host, cli = hosts_of(case)
            named = run.get("named", manager)
            name = f"{run['prefix']}{named}.{bare}{run.get('suffix', '')}"
            words = [name, case, host, cli, run["work"], run["windows"]]
            fixture = name.rsplit(".", 1)[0] + ".project"
            if bare == project[0]:
                words += ["SETS", fixture]
            elif shares_project(bare):
                words += ["NEEDS", fixture]
            environment = run.get("environment", {})
            if environment:
                words += ["ENVIRONMENT"] + [f"{k}={v}" for k, v in environment.items()]
            lines.append(f"plainsh_host_test({' '.join(words)})")
            for key in [host, cli] + list(environment.values()):
                if key != "-" and key not in keys:
                    keys.append(key)
    team = plan["host_tests"]["team"]
    if applies(team, lanes, arch, compiler):
        for node in team["nodes"]:
            for manager in team["managers"]:
                key = drive(plan, manager)
                if "linux_" + key in plan["hosts"]:
                    key = "linux_" + key
                lines.append(f"plainsh_team_test({node} {manager} {key})")
    write(file, "host_tests", "this tree's host tests", lines)
    for key in keys:
        print(key)


def bundle_proofs(plan, lanes, file):
    """The bundle's proofs as CMake, in FILE: plainsh_bundle_proof(NAME
    WINDOWS NODE SKIP WORDS...), SKIP the status of a proof not run here
    (- for none), WORDS prove_bundle.py's options, with @root:WINE the
    root of the Windows's Wine and @hang the hanging test program."""
    groups = {}
    for part in plan["parts"]:
        groups.setdefault(part["proof"], []).append(part["name"])
    # The whole proofs group by group, each group under every Windows, and
    # then the others: CTest starts tests of one cost in the order that they
    # are added, and the images' groups, the first, take the longest.
    whole = {group: [] for group in groups}
    lines = []
    for proof in plan["bundle_proofs"]:
        if not applies(proof, lanes):
            continue
        wine = plan["windows"][proof["windows"]]["wine"]
        root = ["--root", f"@root:{wine}"] if plan["wines"][wine]["root"] else []
        head = [proof["windows"], proof["node"], str(proof.get("skip", "-"))]
        if proof.get("whole"):
            for group, parts in groups.items():
                words = head + root + ["--only", ",".join(parts), "--name", group]
                count = proof.get("shards", {}).get(group, 1)
                if count == 1:
                    whole[group].append(["bundle." + proof["name"] + "." + group] + words)
                    continue
                for index in range(count):
                    whole[group].append(
                        [f"bundle.{proof['name']}.{group}.shard{index + 1}of{count}"] +
                        words + ["--shard", f"{index}/{count}"])
        else:
            lines.append(["bundle." + proof["name"]] + head + root + proof.get("options", []))
    lines = [line for group in whole.values() for line in group] + lines
    write(file, "bundle_proofs", "the test bundle's proofs under Wine",
          [f"plainsh_bundle_proof({' '.join(words)})" for words in lines])


def image_tests(plan, lanes, file, arch, compiler):
    """The tree's Windows tests as CMake, in FILE: plainsh_image_tests(PREFIX
    WINDOWS FILTER), FILTER with the released images' suites left out of
    another compiler's tree, or where the bundle's proof runs them, only
    plainsh_code_page_932_test(PREFIX WINDOWS), the double-byte cases under
    a double-byte code page, which a whole proof does not run."""
    released = plan["image_tests"]["released"]
    proved = bundle_runs(plan, lanes, arch, compiler, None)
    lines = []
    for run in plan["image_tests"]["runs"]:
        if not applies(run, lanes, arch):
            continue
        if (arch, run["windows"]) in proved:
            # The proof leaves the code page as it is: the double-byte
            # cases run here.
            lines.append(f"plainsh_code_page_932_test({run['prefix']} {run['windows']})")
            continue
        words = [run["filter"]]
        if compiler != released["compiler"]:
            words += released["suites"]
        lines.append(f"plainsh_image_tests({run['prefix']} {run['windows']} {':'.join(words)})")
    write(file, "image_tests", "this tree's Windows tests", lines)


def write(file, section, what, lines):
    """FILE as the CMake LINES, written only where it changes, so that what
    includes it is not built again for nothing."""
    write_text(file, f"# Written by scripts/env/matrix.py from tests/matrix.json's\n"
               f"# \"{section}\": {what}.\n" + "\n".join(lines) + "\n")


def write_text(file, text):
    """FILE as TEXT, written only where it changes."""
    old = None
    if os.path.exists(file):
        with open(file, encoding="utf-8") as f:
            old = f.read()
    if old != text:
        os.makedirs(os.path.dirname(os.path.abspath(file)), exist_ok=True)
        with open(file, "w", encoding="utf-8") as f:
            f.write(text)


def main(keys):
    value = load()
    if keys == ["--file"]:
        print(os.path.realpath(MATRIX))
        return
    makers = {"--cmake": cmake_facts, "--parts-header": parts_header,
              "--image-filters": image_filters}
    if keys[:1] and keys[0] in makers and len(keys) == 2:
        makers[keys[0]](value, keys[1])
        return
    writers = {"--host-tests": (host_tests, 3), "--arm64-hosts": (arm64_hosts, 1),
               "--image-tests": (image_tests, 2),
               "--bundle-proofs": (bundle_proofs, 0)}
    if keys[:1] and keys[0] in writers:
        writer, count = writers[keys[0]]
        if len(keys) != 3 + count:
            sys.exit(__doc__)
        lanes = [lane for lane in keys[1].split(",") if lane]
        writer(value, lanes, keys[2], *keys[3:])
        return
    if keys[:1] == ["--table"]:
        section, fields = keys[1], keys[2:]
        try:
            for name, entry in value[section].items():
                print(" ".join([name] + [word(entry[field]) for field in fields]))
        except (KeyError, AttributeError, TypeError):
            sys.exit(f"matrix.py: tests/matrix.json has no {' '.join(keys[1:])}")
        return
    for key in keys:
        try:
            value = value[int(key)] if isinstance(value, list) else value[key]
        except (KeyError, IndexError, ValueError, TypeError):
            sys.exit(f"matrix.py: tests/matrix.json has no {' '.join(keys)}")
    if isinstance(value, (list, dict)):
        for item in value:
            print(item)
    else:
        print(value)


if __name__ == "__main__":
    main(sys.argv[1:])
