#!/usr/bin/env python3
"""Checks the npm package: check_package.py TARBALL VERSION I386_IMAGE X64_IMAGE ARM64_IMAGE DOCS

Each IMAGE is a plainsh.exe, with its plainsh-status.exe beside it.
The tarball holds exactly the package's files under package/ (the README,
the pages of the folder DOCS as docs/NAME, the license, the modules), both
programs of the three images byte for byte (i386 and x64 also as x86/ and
AMD64/, and i386 at the top), the sh scripts that stand in for them on
Linux and macOS, executable, and a package.json for every system, with the
version made from the four-part VERSION by the package's rule, its main
module and files present, and no dependencies, lifecycle scripts or bin.
The package unpacked and packed again by npm itself (NPM, else npm on PATH)
holds the same files, none more and none fewer: what its `files` leaves out
would be missing from a package published from its folder.
"""
import json
import os
import shutil
import subprocess
import sys
import tarfile
import tempfile

from checks import FAILURES, check

def files(docs):
    pages = sorted(f"docs/{name}" for name in os.listdir(docs) if name.endswith(".md"))
    return (["package.json", "README.md"] + pages +
            ["LICENSE", "index.js", "index.d.ts", "status.js", "status.d.ts",
             "images.js", "images.d.ts", "folders.json"] + SCRIPTS + PROGRAMS + UNSET_SCRIPTS +
            [f"{folder}/{program}" for folder in FOLDERS for program in PROGRAMS])


# The sh scripts at the top, and in the folder that npm's line names where
# PROCESSOR_ARCHITECTURE is unset: npm leaves the variable as written.
SCRIPTS = ["plainsh", "plainsh-status"]
UNSET_SCRIPTS = [f"${{PROCESSOR_ARCHITECTURE}}/{script}" for script in SCRIPTS]


PROGRAMS = ["plainsh.exe", "plainsh-status.exe"]
# Each image's folder, as release.json's platforms name it, in their
# order: i386, x64, arm64.
with open(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "release.json"),
          encoding="utf-8") as _release:
    PLATFORMS = json.load(_release)["platforms"]
FOLDERS = [platform["package"] for platform in PLATFORMS]


FORBIDDEN = ["dependencies", "devDependencies", "peerDependencies",
             "optionalDependencies", "bundleDependencies",
             "bundledDependencies", "scripts", "bin", "gypfile"]



def repacked(tarball):
    """The files that `npm pack` puts in the package made from the tarball's folder."""
    npm = os.environ.get("NPM") or shutil.which("npm")
    with tempfile.TemporaryDirectory() as work:
        with tarfile.open(tarball) as tf:
            # Only regular files and folders, inside WORK, where tarfile can say so.
            safe = {"filter": "data"} if hasattr(tarfile, "data_filter") else {}
            tf.extractall(work, **safe)
        env = dict(os.environ, npm_config_cache=os.path.join(work, "cache"),
                   npm_config_update_notifier="false", npm_config_offline="true")
        run = subprocess.run([npm, "pack", "--dry-run", "--json", "--ignore-scripts"],
                             cwd=os.path.join(work, "package"), env=env,
                             capture_output=True, text=True, check=False)
        if run.returncode != 0:
            print(run.stderr)
            return []
        return sorted(f["path"] for f in json.loads(run.stdout)[0]["files"])


def main(tarball, version, i386, x64, arm64, docs):
    with tarfile.open(tarball) as tf:
        names = [m.name for m in tf.getmembers()]
        modes = {m.name[len("package/"):]: m.mode for m in tf.getmembers()}
        contents = {m.name[len("package/"):]: tf.extractfile(m).read()
                    for m in tf.getmembers() if m.isfile()}
    check(f"the files: {names}", names == ["package/" + f for f in files(docs)])
    again = repacked(tarball)
    packed = sorted(n[len("package/"):] for n in names)
    check(f"npm pack of its folder takes the same files: {again}", again == packed)
    # Each image once, in the folder named as PROCESSOR_ARCHITECTURE names
    # its Windows, and the i386 images at the top too, for yarn 1's line.
    for folder, image in zip(["."] + FOLDERS, (i386, i386, x64, arm64)):
        for program in PROGRAMS:
            path = os.path.join(os.path.dirname(image), program)
            name = program if folder == "." else f"{folder}/{program}"
            with open(path, "rb") as f:
                check(f"{name} is {path}", contents.get(name) == f.read())
    folders = {platform["image"]: platform["package"] for platform in PLATFORMS}
    check(f"folders.json names each image's folder: {contents.get('folders.json')!r}",
          json.loads(contents.get("folders.json", b"{}")) == folders)
    for script in SCRIPTS + UNSET_SCRIPTS:
        check(f"{script} is an sh script", contents.get(script, b"").startswith(b"#!/bin/sh\n"))
    for name in SCRIPTS + UNSET_SCRIPTS + PROGRAMS:
        check(f"{name} is executable: {oct(modes.get(name, 0))}", modes.get(name) == 0o755)

    manifest = json.loads(contents.get("package.json", b"{}"))
    major, minor, patch, tweak = (int(p) for p in version.split("."))
    wanted = f"{major}.{minor}.{patch * 100000 + tweak}"
    check(f"version {manifest.get('version')} is {wanted}",
          manifest.get("version") == wanted)
    check("name plainsh", manifest.get("name") == "plainsh")
    check("installs on every system: no os", "os" not in manifest)
    check("license MIT", manifest.get("license") == "MIT")
    check("repository: the GitHub repository, which trusted publishing matches",
          str(manifest.get("repository", {}).get("url", "")).startswith("git+https://github.com/"))
    check("a description", bool(manifest.get("description")))
    check("main is in the package", manifest.get("main") in contents)
    check("every entry of files is in the package",
          all(f in contents or any(c.startswith(f + "/") for c in contents)
              for f in manifest.get("files", [None])))
    for key in FORBIDDEN:
        check(f"no {key}", key not in manifest)
    print(f"{FAILURES[0]} failed")
    return 1 if FAILURES[0] else 0


if __name__ == "__main__":
    if len(sys.argv) != 7:
        sys.exit(__doc__)
    sys.exit(main(*sys.argv[1:]))
