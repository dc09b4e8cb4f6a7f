#!/usr/bin/env python3
"""The released images' platforms, as release.json gives them, in the
release's order: platforms() is a list of (IMAGE, ZIP, SCOOP, WINGET,
PACKAGE), IMAGE the build's name for it (i386, x64, arm64), ZIP the
platform in its zip's name, SCOOP and WINGET the manifests' names for its
architecture, PACKAGE its folder in the npm package. Run as a script, it
prints the ZIPs, one a line.
"""
import json
import os

RELEASE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "release.json")


def platforms(release=RELEASE):
    with open(release, encoding="utf-8") as f:
        table = json.load(f)["platforms"]
    return [(entry["image"], entry["zip"], entry["scoop"], entry["winget"], entry["package"])
            for entry in table]


if __name__ == "__main__":
    for _, zip_platform, _, _, _ in platforms():
        print(zip_platform)
