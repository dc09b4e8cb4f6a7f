#!/usr/bin/env python3
"""The test world's file, tests/matrix.json, for a shell script:
  matrix.py KEY...                   the value that the KEYs lead to: a text
                                     as it stands, a list or an object's
                                     names one a line (a number KEY indexes
                                     a list)
  matrix.py --table SECTION FIELD... a line for each member of SECTION, an
                                     object: its name and each FIELD's
                                     value, a list's items with commas
                                     between and an empty one as "-"
Ends with 2, and says why, where the file has no such value.
"""
import json
import os
import sys

MATRIX = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tests",
                      "matrix.json")


def word(value):
    if isinstance(value, list):
        value = ",".join(value)
    return value or "-"


def main(keys):
    with open(MATRIX, encoding="utf-8") as f:
        value = json.load(f)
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
