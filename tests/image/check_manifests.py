#!/usr/bin/env python3
"""Checks the release's Scoop and winget manifests against its archives:
check_manifests.py FOLDER RELEASE REPOSITORY [--spoil WHAT]

FOLDER holds the archives and the manifests that `make dist` wrote. Each
manifest must have what its project's schema requires, in the forms that
schema allows (the facts are written here, from ScoopInstaller/Scoop's
schema.json and microsoft/winget-cli's manifest schema 1.12.0), name
every archive of the release by its address among the
GitHub release's assets (the signed twin where make dist wrote one), and
give the archive's own SHA-256. Both programs
are each manifest's commands, and each is in every zip. winget's three
files are in the folders that a submission to its community repository
takes (manifests/p/plainsh/plainsh/RELEASE/), carry what its validation
asks of a new package (ReleaseDate, LicenseUrl, PublisherSupportUrl, Tags,
ReleaseNotesUrl), and put the install folder on PATH
(ArchiveBinariesDependOnPath) rather than links in winget's Links folder.

--spoil WHAT checks the manifests with one fault put in first, to show the
check finds it: `hash` (Scoop's x64 hash edited), `architecture` (winget's
arm64 installer left out), `manifest-version` (winget's 1.10.0),
`release-date` (winget's ReleaseDate left out), `links` (winget's
ArchiveBinariesDependOnPath left out).
"""
import hashlib
import json
import os
import re
import sys
import zipfile

import yaml

from checks import FAILURES, check

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..",
                                "scripts", "release"))
from platforms import platforms  # noqa: E402

# Each zip by Scoop's and winget's name for its architecture.
ZIPS = {scoop: zip_platform for _, zip_platform, scoop, _, _ in platforms()}
WINGET_ARCHITECTURES = {winget: zip_platform for _, zip_platform, _, winget, _ in platforms()}
PROGRAMS = ["plainsh-status.exe", "plainsh.exe"]
IDENTIFIER = "plainsh.plainsh"
# The schemas' patterns and limits.
IDENTIFIER_PATTERN = r'^[^\.\s\\/:\*\?"<>\|\x01-\x1f]{1,32}(\.[^\.\s\\/:\*\?"<>\|\x01-\x1f]{1,32}){1,7}$'
VERSION_PATTERN = r'^[^\\/:\*\?"<>\|\x01-\x1f]+$'
LOCALE_PATTERN = r'^([a-zA-Z]{2,3}|[iI]-[a-zA-Z]+|[xX]-[a-zA-Z]{1,8})(-[a-zA-Z]{1,8})*$'
SHA256_PATTERN = r'^[A-Fa-f0-9]{64}$'
URL_PATTERN = r'^([Hh][Tt][Tt][Pp][Ss]?)://.+$'
MANIFEST_VERSIONS = {"1.12.0"}
DATE_PATTERN = r"^[0-9]{4}-[0-9]{2}-[0-9]{2}$"
TAG_PATTERN = r"^\S{1,40}$"
# The architectures that Scoop's schema names.
SCOOP_ARCHITECTURES = {"32bit", "64bit", "arm64"}



def zip_of(platform):
    signed = f"plainsh-{RELEASE}-{platform}-signed.zip"
    return signed if os.path.exists(os.path.join(FOLDER, signed)) else f"plainsh-{RELEASE}-{platform}.zip"


def matches(pattern, value):
    return isinstance(value, str) and re.match(pattern, value) is not None


def check_scoop(manifest, sums, asset):
    for key in ("version", "homepage", "license"):
        check(f"Scoop: {key} is given", bool(manifest.get(key)))
    check("Scoop: the version is the release's", manifest.get("version") == RELEASE)
    architectures = manifest.get("architecture", {})
    check(f"Scoop: the architectures are the release's, {sorted(ZIPS)}, of the schema's: {sorted(architectures)}",
          set(architectures) == set(ZIPS) and set(architectures) <= SCOOP_ARCHITECTURES)
    for name, platform in ZIPS.items():
        entry = architectures.get(name, {})
        zip_name = zip_of(platform)
        check(f"Scoop: {name}'s url is the asset {zip_name}", entry.get("url") == asset(zip_name))
        check(f"Scoop: {name}'s hash is {zip_name}'s own", entry.get("hash") == sums.get(zip_name))
    check(f"Scoop: bin names {PROGRAMS}", manifest.get("bin") == PROGRAMS)
    check("Scoop: checkver github", manifest.get("checkver") == "github")
    update = manifest.get("autoupdate", {})
    for name, platform in ZIPS.items():
        url = update.get("architecture", {}).get(name, {}).get("url", "")
        check(f"Scoop: autoupdate's {name} url has $version",
              url == asset(zip_of(platform)).replace(RELEASE, "$version"))
    check("Scoop: autoupdate's hash from $baseurl/SHA256SUMS",
          update.get("hash") == {"url": "$baseurl/SHA256SUMS"})


def check_winget(files, sums, asset):
    kinds = {"version": files[f"{IDENTIFIER}.yaml"],
             "installer": files[f"{IDENTIFIER}.installer.yaml"],
             "defaultLocale": files[f"{IDENTIFIER}.locale.en-US.yaml"]}
    for kind, manifest in kinds.items():
        check(f"winget {kind}: ManifestType {kind}", manifest.get("ManifestType") == kind)
        check(f"winget {kind}: ManifestVersion {manifest.get('ManifestVersion')} is one of {sorted(MANIFEST_VERSIONS)}",
              manifest.get("ManifestVersion") in MANIFEST_VERSIONS)
        check(f"winget {kind}: PackageIdentifier {IDENTIFIER}, of the schema's form",
              manifest.get("PackageIdentifier") == IDENTIFIER
              and matches(IDENTIFIER_PATTERN, manifest.get("PackageIdentifier")))
        version = manifest.get("PackageVersion")
        check(f"winget {kind}: PackageVersion is the release's, of the schema's form",
              version == RELEASE and matches(VERSION_PATTERN, version) and len(version) <= 128)
    versions = {manifest.get("ManifestVersion") for manifest in kinds.values()}
    check("winget: the three files have one ManifestVersion", len(versions) == 1)
    check("winget version: DefaultLocale en-US, of the schema's form",
          kinds["version"].get("DefaultLocale") == "en-US"
          and matches(LOCALE_PATTERN, kinds["version"].get("DefaultLocale")))

    installer = kinds["installer"]
    check("winget installer: InstallerType zip", installer.get("InstallerType") == "zip")
    check("winget installer: NestedInstallerType portable",
          installer.get("NestedInstallerType") == "portable")
    nested = installer.get("NestedInstallerFiles") or []
    check(f"winget installer: NestedInstallerFiles are {PROGRAMS}",
          [entry.get("RelativeFilePath") for entry in nested] == PROGRAMS)
    check("winget installer: ArchiveBinariesDependOnPath true, the install folder on PATH",
          installer.get("ArchiveBinariesDependOnPath") is True)
    check("winget installer: no PortableCommandAlias, which only a link would carry",
          not any("PortableCommandAlias" in entry for entry in nested))
    check(f"winget installer: ReleaseDate {installer.get('ReleaseDate')!r}, a date",
          matches(DATE_PATTERN, str(installer.get("ReleaseDate", ""))))
    entries = installer.get("Installers") or []
    architectures = [entry.get("Architecture") for entry in entries]
    check(f"winget installer: one installer for each of {sorted(WINGET_ARCHITECTURES)}: {architectures}",
          sorted(architectures) == sorted(WINGET_ARCHITECTURES))
    for entry in entries:
        platform = WINGET_ARCHITECTURES.get(entry.get("Architecture"))
        zip_name = zip_of(platform) if platform else None
        check(f"winget installer: {entry.get('Architecture')}'s InstallerUrl is the asset {zip_name}",
              entry.get("InstallerUrl") == asset(zip_name) and matches(URL_PATTERN, entry.get("InstallerUrl")))
        check(f"winget installer: {entry.get('Architecture')}'s InstallerSha256 is {zip_name}'s own",
              matches(SHA256_PATTERN, entry.get("InstallerSha256"))
              and str(entry.get("InstallerSha256")).lower() == sums.get(zip_name))

    locale = kinds["defaultLocale"]
    check("winget defaultLocale: PackageLocale en-US", locale.get("PackageLocale") == "en-US")
    for key, low, high in (("Publisher", 2, 256), ("PackageName", 2, 256), ("License", 3, 512),
                           ("ShortDescription", 3, 256)):
        value = locale.get(key)
        check(f"winget defaultLocale: {key} of {low} to {high} characters",
              isinstance(value, str) and low <= len(value) <= high)
    home = f"https://github.com/{REPOSITORY}"
    for key, url in (("PublisherSupportUrl", f"{home}/issues"),
                     ("LicenseUrl", f"{home}/blob/v{RELEASE}/LICENSE"),
                     ("ReleaseNotesUrl", f"{home}/releases/tag/v{RELEASE}")):
        check(f"winget defaultLocale: {key} {url}", locale.get(key) == url and matches(URL_PATTERN, url))
    tags = locale.get("Tags")
    check(f"winget defaultLocale: Tags, 1 to 16, each of the schema's form: {tags}",
          isinstance(tags, list) and 1 <= len(tags) <= 16
          and all(matches(TAG_PATTERN, tag) for tag in tags))


def spoil(what, scoop, winget):
    if what == "hash":
        scoop["architecture"]["64bit"]["hash"] = "0" * 64
    elif what == "architecture":
        installers = winget[f"{IDENTIFIER}.installer.yaml"]["Installers"]
        installers[:] = [entry for entry in installers if entry["Architecture"] != "arm64"]
    elif what == "manifest-version":
        winget[f"{IDENTIFIER}.installer.yaml"]["ManifestVersion"] = "1.10.0"
    elif what == "release-date":
        del winget[f"{IDENTIFIER}.installer.yaml"]["ReleaseDate"]
    elif what == "links":
        del winget[f"{IDENTIFIER}.installer.yaml"]["ArchiveBinariesDependOnPath"]
    else:
        sys.exit(f"no such fault: {what}")


def main(folder, spoiled):
    sums = {}
    for platform in ZIPS.values():
        name = zip_of(platform)
        with open(os.path.join(folder, name), "rb") as f:
            sums[name] = hashlib.sha256(f.read()).hexdigest()
        with zipfile.ZipFile(os.path.join(folder, name)) as zf:
            check(f"{name} holds {PROGRAMS}", all(p in zf.namelist() for p in PROGRAMS))

    def asset(name):
        return f"https://github.com/{REPOSITORY}/releases/download/v{RELEASE}/{name}"

    with open(os.path.join(folder, "plainsh.json"), encoding="utf-8") as f:
        scoop = json.load(f)
    winget = {}
    for name in (f"{IDENTIFIER}.yaml", f"{IDENTIFIER}.installer.yaml", f"{IDENTIFIER}.locale.en-US.yaml"):
        with open(os.path.join(folder, "manifests", "p", "plainsh", "plainsh", RELEASE, name),
                  encoding="utf-8") as f:
            winget[name] = yaml.safe_load(f) or {}
    if spoiled:
        spoil(spoiled, scoop, winget)
    check_scoop(scoop, sums, asset)
    check_winget(winget, sums, asset)
    print(f"{FAILURES[0]} failed")
    return 1 if FAILURES[0] else 0


if __name__ == "__main__":
    arguments = sys.argv[1:]
    spoiled = None
    if len(arguments) == 5 and arguments[3] == "--spoil":
        spoiled = arguments[4]
        arguments = arguments[:3]
    if len(arguments) != 3:
        sys.exit(__doc__)
    FOLDER, RELEASE, REPOSITORY = arguments
    sys.exit(main(FOLDER, spoiled))
