#!/usr/bin/env python3
"""Writes the release's Scoop and winget manifests from its archives.

make_manifests.py FOLDER RELEASE REPOSITORY SOURCE

FOLDER holds the release's zips (plainsh-RELEASE-win32-i386.zip,
-win64-x64.zip, -win64-arm64.zip), as make_dist.py writes them, and their
signed twins (-signed.zip) where the release has kept signatures, which the
manifests then name. Beside
them this writes plainsh.json, Scoop's manifest, and under
manifests/p/plainsh/plainsh/RELEASE/, the folder that a submission to the
winget community repository takes, winget's three files,
plainsh.plainsh.yaml (version), plainsh.plainsh.installer.yaml and
plainsh.plainsh.locale.en-US.yaml. Each names the zips by their addresses
among the assets of the GitHub release vRELEASE of REPOSITORY (OWNER/NAME)
and by their own SHA-256. Both programs are each manifest's commands.
winget's ReleaseDate is the day (UTC) of the commit that SOURCE, the git
checkout, is at, so that every build of one commit writes the same. The
files are text with LF line ends, the same for the same archives.
"""
import hashlib
import json
import os
import subprocess
import sys
import time

import make_dist
from platforms import platforms

# Scoop's and winget's names for each zip's architecture.
ARCHITECTURES = [(zip_platform, scoop, winget) for _, zip_platform, scoop, winget, _ in platforms()]
PROGRAMS = ["plainsh-status.exe", "plainsh.exe"]
IDENTIFIER = "plainsh.plainsh"
MANIFEST_VERSION = "1.12.0"
DESCRIPTION = ("A pseudo shell for Windows that runs one command exactly as it is "
               "given: plainsh-status.exe ends with the command's own status, "
               "plainsh.exe with 0 once it has run.")
TAGS = ["command-line", "console", "npm", "process", "shell", "win32"]


def winget_folder(folder, release):
    """Where a submission to the winget community repository puts them."""
    return os.path.join(folder, "manifests", "p", "plainsh", "plainsh", release)


def commit_day(source):
    """The day, in UTC, of SOURCE_DATE_EPOCH where it is set, else of the
    commit that SOURCE is at."""
    epoch = os.environ.get("SOURCE_DATE_EPOCH")
    if epoch:
        return time.strftime("%Y-%m-%d", time.gmtime(int(epoch)))
    said = subprocess.run(["git", "-C", source, "log", "-1", "--format=%cd",
                           "--date=format-local:%Y-%m-%d"],
                          capture_output=True, text=True, check=False,
                          env={**os.environ, "TZ": "UTC"})
    day = said.stdout.strip()
    if said.returncode or len(day) != 10:
        sys.exit(f"make_manifests.py: no commit date in {source}: {said.stderr.strip()}")
    return day


def zip_name(folder, release, platform):
    signed = f"plainsh-{release}-{platform}-signed.zip"
    return signed if os.path.exists(os.path.join(folder, signed)) else f"plainsh-{release}-{platform}.zip"


def sha256(path):
    with open(path, "rb") as f:
        return hashlib.sha256(f.read()).hexdigest()


def scoop(folder, release, repository):
    base = f"https://github.com/{repository}/releases/download"
    manifest = {
        "version": release,
        "description": DESCRIPTION,
        "homepage": f"https://github.com/{repository}",
        "license": "MIT",
        "architecture": {
            scoop_name: {
                "url": f"{base}/v{release}/{zip_name(folder, release, platform)}",
                "hash": sha256(os.path.join(folder, zip_name(folder, release, platform))),
            } for platform, scoop_name, _ in ARCHITECTURES},
        "bin": PROGRAMS,
        "checkver": "github",
        "autoupdate": {
            "architecture": {
                scoop_name: {"url": f"{base}/v$version/"
                                    + zip_name(folder, release, platform).replace(release, "$version")}
                for platform, scoop_name, _ in ARCHITECTURES},
            "hash": {"url": "$baseurl/SHA256SUMS"},
        },
    }
    return json.dumps(manifest, indent=4) + "\n"


def winget(folder, release, repository, day):
    head = f"PackageIdentifier: {IDENTIFIER}\nPackageVersion: {release}\n"
    home = f"https://github.com/{repository}"

    def tail(kind):
        return f"ManifestType: {kind}\nManifestVersion: {MANIFEST_VERSION}\n"
    installers = "".join(
        f"  - Architecture: {winget_name}\n"
        f"    InstallerUrl: {home}/releases/download/"
        f"v{release}/{zip_name(folder, release, platform)}\n"
        f"    InstallerSha256: {sha256(os.path.join(folder, zip_name(folder, release, platform))).upper()}\n"
        for platform, _, winget_name in ARCHITECTURES)
    # The install folder goes on PATH, rather than a link to each program
    # in winget's Links folder: a program started through such a link has
    # that folder as its own, and plainsh looks for a command in its own
    # folder first, where every other package's links are.
    nested = "".join(f"  - RelativeFilePath: {program}\n" for program in PROGRAMS)
    return {
        f"{IDENTIFIER}.yaml": head + "DefaultLocale: en-US\n" + tail("version"),
        f"{IDENTIFIER}.installer.yaml":
            head + "InstallerType: zip\nNestedInstallerType: portable\n"
            "NestedInstallerFiles:\n" + nested + "ArchiveBinariesDependOnPath: true\n"
            f"ReleaseDate: {day}\nInstallers:\n" + installers + tail("installer"),
        f"{IDENTIFIER}.locale.en-US.yaml":
            head + "PackageLocale: en-US\nPublisher: The plainsh developers\n"
            f"PublisherUrl: {home}\n"
            f"PublisherSupportUrl: {home}/issues\n"
            "PackageName: plainsh\n"
            f"PackageUrl: {home}\n"
            "License: MIT\n"
            f"LicenseUrl: {home}/blob/v{release}/LICENSE\n"
            f"ShortDescription: {json.dumps(DESCRIPTION)}\n"
            "Tags:\n" + "".join(f"  - {tag}\n" for tag in TAGS)
            + f"ReleaseNotesUrl: {home}/releases/tag/v{release}\n" + tail("defaultLocale"),
    }


def main(folder, release, repository, source):
    make_dist.replace(os.path.join(folder, "plainsh.json"),
                      scoop(folder, release, repository).encode())
    submission = winget_folder(folder, release)
    os.makedirs(submission, exist_ok=True)
    for name, text in winget(folder, release, repository, commit_day(source)).items():
        make_dist.replace(os.path.join(submission, name), text.encode())


if __name__ == "__main__":
    if len(sys.argv) != 5:
        sys.exit(__doc__)
    main(*sys.argv[1:])
