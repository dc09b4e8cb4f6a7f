#!/usr/bin/env python3
"""Checks that a page shows the code that the tests run:
check_code.py PAGE FILE...

Each FILE's whole text must be one fenced code block of PAGE, as it
stands, so that what a reader copies is what the tests compiled and ran.
Prints each file that the page lacks or shows otherwise; exits with 1 if
any.
"""
import re
import sys

FENCED = re.compile(r"^```[^\n]*\n(.*?)^```$", re.S | re.M)


def main(page, files):
    with open(page, encoding="utf-8") as f:
        blocks = FENCED.findall(f.read())
    failures = 0
    for name in files:
        with open(name, encoding="utf-8") as f:
            text = f.read()
        if text not in blocks:
            print(f"FAILED: {page} has no code block that is {name} as it stands")
            failures += 1
    print(f"{failures} of {len(files)} files not shown as they stand")
    return 1 if failures else 0


if __name__ == "__main__":
    if len(sys.argv) < 3:
        sys.exit(__doc__)
    sys.exit(main(sys.argv[1], sys.argv[2:]))
