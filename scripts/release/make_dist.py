#!/usr/bin/env python3
"""Writes plainsh's release archives, byte for byte the same on every build.

make_dist.py ARCHIVE FILE...       the zip ARCHIVE: the files by their base
                                   names (or NAME=FILE: FILE as NAME), in the
                                   order given, then SHA256SUMS for them
make_dist.py --npm TARBALL NAME=FILE...
                                   the npm package TARBALL: each FILE as
                                   package/NAME, in the order given
make_dist.py --sums SUMS FILE...   SUMS: the sha256 of each FILE, by base name

Every entry has the same fixed time and plain permissions (0755 for .exe
and for a script that starts with #!, else 0644), and nothing is
compressed: the zip stores its files, and the
tarball's gzip stream holds stored deflate blocks. So nothing of the build
machine, its clock, its folders, its user or its zlib reaches an archive.
"""
import hashlib
import io
import os
import struct
import sys
import tarfile
import zipfile
import zlib

# The earliest time a zip entry can carry.
FIXED_TIME = (1980, 1, 1, 0, 0, 0)
# The time npm itself gives every entry of a package it packs.
NPM_TIME = 499162500  # 1985-10-26 08:15:00 UTC


def mode_of(name, data):
    return 0o755 if name.endswith(".exe") or data.startswith(b"#!") else 0o644


def read(path):
    with open(path, "rb") as f:
        return f.read()


def replace(path, data):
    os.makedirs(os.path.dirname(os.path.abspath(path)), exist_ok=True)
    temporary = path + ".partial"
    with open(temporary, "wb") as f:
        f.write(data)
    os.replace(temporary, path)


def sums_of(named):
    return "".join(f"{hashlib.sha256(data).hexdigest()}  {name}\n"
                   for name, data in named).encode()


def zip_entry(name, data, zf):
    info = zipfile.ZipInfo(name, date_time=FIXED_TIME)
    # Stored, not deflated: compressed bytes would depend on the zlib version.
    info.compress_type = zipfile.ZIP_STORED
    info.create_system = 3  # Unix, so that the permissions below are read
    info.external_attr = (0o100000 | mode_of(name, data)) << 16
    zf.writestr(info, data)


def named_file(argument):
    name, equals, path = argument.partition("=")
    return (name, read(path)) if equals else (os.path.basename(name), read(name))


def write_zip(archive, arguments):
    write_named_zip(archive, [named_file(argument) for argument in arguments])


def write_named_zip(archive, named):
    """The zip ARCHIVE of the (NAME, DATA) pairs, then SHA256SUMS for them."""
    buffer = io.BytesIO()
    with zipfile.ZipFile(buffer, "w") as zf:
        for name, data in named:
            zip_entry(name, data, zf)
        zip_entry("SHA256SUMS", sums_of(named), zf)
    replace(archive, buffer.getvalue())


def stored_gzip(data):
    """A gzip member whose deflate stream is stored blocks only."""
    out = bytearray(b"\x1f\x8b\x08\x00\x00\x00\x00\x00\x00\xff")
    blocks = [data[i:i + 0xFFFF] for i in range(0, len(data), 0xFFFF)] or [b""]
    for i, block in enumerate(blocks):
        out += bytes([1 if i == len(blocks) - 1 else 0])
        out += struct.pack("<HH", len(block), len(block) ^ 0xFFFF) + block
    out += struct.pack("<II", zlib.crc32(data), len(data) & 0xFFFFFFFF)
    return bytes(out)


def write_npm(tarball, pairs):
    buffer = io.BytesIO()
    with tarfile.open(fileobj=buffer, mode="w",
                      format=tarfile.USTAR_FORMAT) as tf:
        for pair in pairs:
            name, path = pair.split("=", 1)
            data = read(path)
            info = tarfile.TarInfo("package/" + name)
            info.size = len(data)
            info.mtime = NPM_TIME
            info.mode = mode_of(name, data)
            tf.addfile(info, io.BytesIO(data))
    replace(tarball, stored_gzip(buffer.getvalue()))


def main(arguments):
    if len(arguments) >= 2 and arguments[0] == "--npm":
        write_npm(arguments[1], arguments[2:])
    elif len(arguments) >= 2 and arguments[0] == "--sums":
        replace(arguments[1], sums_of(
            [(os.path.basename(path), read(path)) for path in arguments[2:]]))
    elif len(arguments) >= 2 and not arguments[0].startswith("--"):
        write_zip(arguments[0], arguments[1:])
    else:
        sys.exit(__doc__)


if __name__ == "__main__":
    main(sys.argv[1:])
