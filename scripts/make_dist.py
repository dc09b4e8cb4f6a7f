#!/usr/bin/env python3
"""Writes plainsh's release archive, byte for byte the same on every build.

make_dist.py ARCHIVE FILE...  puts the files, by their base names and in the
order given, into the zip ARCHIVE, followed by SHA256SUMS for them. Every
entry has the same fixed time and plain permissions (0755 for .exe, else
0644), no compression and no extra fields, so nothing of the build machine,
its clock, its folders or its zlib reaches the archive.
"""
import hashlib
import os
import sys
import zipfile

# The earliest time a zip entry can carry.
FIXED_TIME = (1980, 1, 1, 0, 0, 0)


def entry(name, data, zf):
    info = zipfile.ZipInfo(name, date_time=FIXED_TIME)
    # Stored, not deflated: compressed bytes would depend on the zlib version.
    info.compress_type = zipfile.ZIP_STORED
    info.create_system = 3  # Unix, so that the permissions below are read
    mode = 0o755 if name.endswith(".exe") else 0o644
    info.external_attr = (0o100000 | mode) << 16
    zf.writestr(info, data)


def main(archive, paths):
    sums = []
    os.makedirs(os.path.dirname(os.path.abspath(archive)), exist_ok=True)
    temporary = archive + ".partial"
    with zipfile.ZipFile(temporary, "w") as zf:
        for path in paths:
            name = os.path.basename(path)
            with open(path, "rb") as f:
                data = f.read()
            entry(name, data, zf)
            sums.append(f"{hashlib.sha256(data).hexdigest()}  {name}\n")
        entry("SHA256SUMS", "".join(sums).encode(), zf)
    os.replace(temporary, archive)


if __name__ == "__main__":
    if len(sys.argv) < 3:
        sys.exit(__doc__)
    main(sys.argv[1], sys.argv[2:])
