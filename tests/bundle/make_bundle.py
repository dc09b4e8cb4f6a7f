#!/usr/bin/env python3
"""Writes the test bundle, byte for byte the same on every build.

make_bundle.py BUNDLE FOLDER ENTRY...

BUNDLE is a zip whose files are all inside FOLDER/. Each ENTRY is
  NAME=FILE        FILE as NAME
  NAME=ZIP!MEMBER  the member of the zip ZIP as NAME, as a release has it
  NAME/=DIR        every file under DIR, below NAME/, in the order of their
                   names
A .cmd or .txt file gets CRLF line ends, as cmd.exe and Notepad read them.
The zip is written as make_dist.py writes the release's (stored entries,
one fixed time, plain permissions), with SHA256SUMS for every file last.
"""
import io
import os
import sys
import zipfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)),
                                "..", "..", "scripts", "release"))
import make_dist  # noqa: E402


def files_of(entry):
    name, _, source = entry.partition("=")
    if not source:
        sys.exit(f"make_bundle.py: {entry}: want NAME=SOURCE")
    if name.endswith("/"):
        found = []
        for folder, subfolders, names in os.walk(source):
            subfolders.sort()
            for file in names:
                path = os.path.join(folder, file)
                found.append((name + os.path.relpath(path, source).replace(os.sep, "/"),
                              make_dist.read(path)))
        return sorted(found)
    if "!" in source:
        archive, member = source.split("!", 1)
        with zipfile.ZipFile(archive) as zf:
            return [(name, zf.read(member))]
    return [(name, make_dist.read(source))]


def text_for_windows(name, data):
    if name.endswith((".cmd", ".txt")):
        return data.replace(b"\r\n", b"\n").replace(b"\n", b"\r\n")
    return data


def main(arguments):
    if len(arguments) < 3:
        sys.exit(__doc__)
    bundle, folder = arguments[0], arguments[1]
    named = []
    for entry in arguments[2:]:
        named += [(name, text_for_windows(name, data)) for name, data in files_of(entry)]
    names = [name for name, _ in named]
    if len(set(names)) != len(names):
        sys.exit("make_bundle.py: a name is given twice")
    buffer = io.BytesIO()
    with zipfile.ZipFile(buffer, "w") as zf:
        for name, data in named:
            make_dist.zip_entry(f"{folder}/{name}", data, zf)
        make_dist.zip_entry(f"{folder}/SHA256SUMS.txt",
                            text_for_windows(".txt", make_dist.sums_of(named)), zf)
    make_dist.replace(bundle, buffer.getvalue())


if __name__ == "__main__":
    main(sys.argv[1:])
