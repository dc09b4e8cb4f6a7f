#!/usr/bin/env python3
"""Checks that no passage is written twice across the README and docs/:
check_repeats.py ROOT PAGE...

A passage is a sentence of a paragraph or a list item outside the code
blocks and tables, its blanks and line breaks made single blanks; one of at
least 60 characters that stands twice, on one page or on two, is named with
both places. Exits with 1 if any.
"""
import re
import sys
from pathlib import Path

SHORTEST = 60


def passages(text):
    """(line, passage) for each paragraph and list item of TEXT."""
    found, lines, start, fenced = [], [], 0, False

    def close():
        if lines:
            found.append((start, " ".join(" ".join(lines).split())))
        lines.clear()

    for number, line in enumerate(text.splitlines(), 1):
        if line.startswith("```"):
            close()
            fenced = not fenced
            continue
        if fenced or not line.strip() or line.startswith(("#", "|")):
            close()
            continue
        if re.match(r"\s*([-*]|\d+\.) ", line):
            close()
        if not lines:
            start = number
        lines.append(line.strip())
    close()
    return found


def main(root, pages):
    seen, repeats = {}, 0
    for page in pages:
        text = (Path(root) / page).read_text(encoding="utf-8")
        for line, paragraph in passages(text):
            paragraph = re.sub(r"^([-*]|\d+\.) ", "", paragraph)
            for passage in re.split(r"(?<=[.:;])\s+(?=[A-Z`*(])", paragraph):
                if len(passage) < SHORTEST:
                    continue
                if passage in seen:
                    first = seen[passage]
                    print(f"FAILED: {page}: line {line} repeats {first[0]}: line {first[1]}: "
                          f"{passage[:80]}...")
                    repeats += 1
                else:
                    seen[passage] = (page, line)
    print(f"{repeats} passages written twice in {len(pages)} pages")
    return 1 if repeats else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1], sys.argv[2:]))
