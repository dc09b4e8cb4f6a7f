#!/usr/bin/env python3
"""make test's closing lines of the tests that were run again:
  retries.py TREE RESULTS
reads RESULTS, the JUnit XML that CTest wrote for the preset TREE (its test
preset's outputJUnitFile), and prints a line for each test whose output
says `plainsh-retry: WHY`, once for each run of a program that Wine failed
(its start, or its server crashing under it) and that was made again: the
tree, the test, how many times, and the first WHY.
"""
import sys
import xml.etree.ElementTree as ElementTree

MARK = "plainsh-retry: "


def main(tree, results):
    try:
        root = ElementTree.parse(results).getroot()
    except (OSError, ElementTree.ParseError):
        return 0
    for case in root.iter("testcase"):
        said = [line.split(MARK, 1)[1] for element in case.iter("system-out")
                for line in (element.text or "").splitlines() if MARK in line]
        if said:
            count = len(said)
            print(f"make test: run again, as Wine failed a program: {tree} "
                  f"{case.get('name')}, {count} time{'' if count == 1 else 's'} "
                  f"(first: {said[0]})")
    return 0


if __name__ == "__main__":
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    sys.exit(main(*sys.argv[1:]))
