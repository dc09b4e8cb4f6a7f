#!/usr/bin/env python3
"""Writes the command tables of the one-text host tests as C++:
written_commands.py TEXTS QUOTE_PY HOSTS_MD WRITTEN_INC DOCUMENTED_INC

TEXTS is tests/command-texts.jsonl, read with Python's own JSON module.
Each of its texts, after `test_child.exe KIND`, and two commands at the
limit become a row of WRITTEN_INC: the kind, why it is there, the command,
and what the Python lines of QUOTE_PY (examples/quote_command.py) make of it
for os.system() and for shell=True, and the line that Python's subprocess
starts for [plainsh, "-c", command]. This machine's Python serves: what
subprocess.list2cmdline does is the same code on every system.

Each example of the section "Writing a command that arrives exactly" of
HOSTS_MD (docs/hosts.md), a table row of three code spans, the command and
the texts for system() and for shell=True, becomes a row of DOCUMENTED_INC,
`tool.exe` made the tests' `test_child.exe line`, with what the Python lines
make of the command beside the page's texts.
"""
import importlib.util
import json
import os
import re
import subprocess
import sys

LIMIT = 25599  # bytes of words and spaces
SECTION = "### Writing a command that arrives exactly"


def literal(text):
    """TEXT as a C++ wide string literal of UTF-16 units."""
    out = ['L"']
    units = text.encode("utf-16-le")
    hex_next = False
    for i in range(0, len(units), 2):
        unit = int.from_bytes(units[i:i + 2], "little")
        char = chr(unit)
        if 0x20 <= unit < 0x7f and char not in '\\"?':
            if hex_next and char in "0123456789abcdefABCDEF":
                out.append('" L"')
            out.append(char)
            hex_next = False
        else:
            out.append(f"\\x{unit:04x}")
            hex_next = True
    out.append('"')
    return "".join(out)


def row(*texts):
    return "    {" + ", ".join(literal(t) for t in texts) + "},\n"


def commands(texts_path):
    rows = []
    with open(texts_path, encoding="utf-8") as f:
        for number, line in enumerate(f, 1):
            if not line.strip():
                continue
            kind, why, text = json.loads(line)
            if kind not in ("line", "wline"):
                sys.exit(f"{texts_path}:{number}: no kind {kind!r}")
            rows.append((kind, why, f"test_child.exe {kind} {text}"))
    if not rows:
        sys.exit(f"{texts_path} holds no texts")
    line = "test_child.exe line "
    rows.append(("line", "a command at the 25599-byte limit",
                 line + "x" * (LIMIT - len(line) - 1)))
    # A CJK character takes three bytes of plainsh's UTF-8.
    wline = "test_child.exe wline "
    cjk = 5000
    rows.append(("wline", "a command at the limit in UTF-8 bytes",
                 wline + "\u4e2d" * cjk + "x" * (LIMIT - len(wline) - 3 * cjk - 1)))
    return rows


def documented(hosts_md):
    with open(hosts_md, encoding="utf-8") as f:
        page = f.read()
    start = page.find(SECTION)
    if start < 0:
        sys.exit(f"{hosts_md} has no section {SECTION!r}")
    section = page[start + len(SECTION):]
    section = section[:re.search(r"^#", section, re.M).start()]
    examples = []
    for line in section.splitlines():
        cells = [c.strip() for c in line.strip().strip("|").split(" | ")]
        if len(cells) == 3 and all(re.fullmatch(r"`[^`]+`", c) for c in cells):
            examples.append([c[1:-1].replace("tool.exe", "test_child.exe line") for c in cells])
    if not examples:
        sys.exit(f"{hosts_md}: no examples in {SECTION!r}")
    return examples


def main(texts_path, quote_py, hosts_md, written_inc, documented_inc):
    spec = importlib.util.spec_from_file_location("quote_command", quote_py)
    quote = importlib.util.module_from_spec(spec)
    spec.loader.exec_module(quote)
    made = "// Made by tests/win32/written_commands.py from {}.\n"
    with open(written_inc, "w", encoding="ascii") as out:
        out.write(made.format(os.path.basename(texts_path)))
        for kind, why, command in commands(texts_path):
            out.write(row(kind, why, command, quote.for_system(command), quote.for_shell(command),
                          subprocess.list2cmdline(["plainsh.exe", "-c", command])))
    with open(documented_inc, "w", encoding="ascii") as out:
        out.write(made.format(os.path.basename(hosts_md)))
        for command, for_system, for_shell in documented(hosts_md):
            out.write(row(command, for_system, for_shell, quote.for_system(command),
                          quote.for_shell(command)))


if __name__ == "__main__":
    if len(sys.argv) != 6:
        sys.exit(__doc__)
    main(*sys.argv[1:])
