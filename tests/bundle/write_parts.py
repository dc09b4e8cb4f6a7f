#!/usr/bin/env python3
"""Writes the test bundle's table of parts, tests/matrix.json's "parts", as
its runner's C++ header: write_parts.py MATRIX HEADER

A line for each part, in the runner's order, PART(NAME, KIND, WHAT,
PROGRAM, PROOF), which the runner reads as its table. The header is
written only where it differs, so that the runners are built again only
when the parts change.
"""
import json
import os
import sys


def literal(text):
    return json.dumps(text)  # a C string literal for the parts' plain texts


def main(matrix, header):
    with open(matrix, encoding="utf-8") as f:
        parts = json.load(f)["parts"]
    text = ("// The test bundle's parts, written by the build from tests/matrix.json\n"
            "// (tests/bundle/write_parts.py).\n" + "".join(
                f"PART({literal(part['name'])}, {part['kind']}, {literal(part['what'])}, "
                f"{literal(part['program'])}, {literal(part['proof'])})\n" for part in parts))
    if os.path.exists(header):
        with open(header, encoding="utf-8") as f:
            if f.read() == text:
                return 0
    os.makedirs(os.path.dirname(os.path.abspath(header)), exist_ok=True)
    with open(header, "w", encoding="utf-8") as f:
        f.write(text)
    return 0


if __name__ == "__main__":
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    sys.exit(main(*sys.argv[1:]))
