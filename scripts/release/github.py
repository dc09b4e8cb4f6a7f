#!/usr/bin/env python3
"""The release workflow's steps that speak to GitHub's REST API, each of
which can be run again after any failure and completes:

github.py wait-ci SHA [MINUTES]
    Waits, at most MINUTES (60), for the CI workflow (ci.yml) to succeed for
    the commit SHA: a run still queued or in progress, or none yet, is
    waited for; a run that ended otherwise, with none that succeeded,
    stops it with the run's conclusion and address.
github.py release TAG NOTES FILE...
    The release of the pushed tag TAG as a draft, with the text of the
    file NOTES, made where there is none, and each FILE among its assets:
    uploaded where it is missing, replaced where it differs. A release
    that is public already is left as it is. Two FILEs of one name stop
    it before it asks anything.
github.py publish TAG FILE...
    Makes the draft of TAG public once each FILE is among its assets.
github.py bucket FILE BRANCH
    Commits FILE as bucket/plainsh.json on BRANCH, where it differs.

Each reads GITHUB_API_URL, GITHUB_REPOSITORY (OWNER/NAME) and GH_TOKEN, as
a workflow's step has them. Only the standard library: it runs on any
runner with Python 3.
"""
import base64
import hashlib
import json
import os
import sys
import time
import urllib.error
import urllib.parse
import urllib.request

API = os.environ.get("GITHUB_API_URL", "https://api.github.com").rstrip("/")
REPOSITORY = os.environ.get("GITHUB_REPOSITORY", "")
TOKEN = os.environ.get("GH_TOKEN", "")
# Between two looks at the CI runs; the tests make it short.
EVERY_SECONDS = float(os.environ.get("PLAINSH_WAIT_EVERY_SECONDS", "30"))


class Refused(Exception):
    """An answer of the API other than the one the step needs."""

    def __init__(self, status, what, text):
        super().__init__(f"{what}: HTTP {status}: {text[:500]}")
        self.status = status


def call(method, url, body=None, data=None, content_type="application/json"):
    """The API's answer to one request, as JSON; a status of 400 and over
    raises Refused."""
    if not url.startswith("http"):
        url = f"{API}{url}"
    if body is not None:
        data = json.dumps(body).encode()
    request = urllib.request.Request(url, data=data, method=method, headers={
        "Accept": "application/vnd.github+json",
        "Authorization": f"Bearer {TOKEN}",
        "X-GitHub-Api-Version": "2022-11-28",
        "User-Agent": "plainsh-release",
        **({"Content-Type": content_type} if data is not None else {}),
    })
    try:
        with urllib.request.urlopen(request, timeout=300) as answer:
            text = answer.read().decode()
    except urllib.error.HTTPError as error:
        raise Refused(error.code, f"{method} {url}", error.read().decode(errors="replace")) from None
    return json.loads(text) if text else {}


def stop(why):
    print(f"github.py: {why}")
    sys.exit(1)


def wait_ci(sha, minutes="60"):
    deadline = time.monotonic() + float(minutes) * 60
    url = f"/repos/{REPOSITORY}/actions/workflows/ci.yml/runs?head_sha={sha}&per_page=100"
    while True:
        runs = call("GET", url).get("workflow_runs", [])
        passed = [run for run in runs if run.get("conclusion") == "success"]
        going = [run for run in runs if run.get("status") != "completed"]
        if passed:
            print(f"CI passed for {sha}: {passed[0].get('html_url')}")
            return 0
        if runs and not going:
            last = max(runs, key=lambda run: run.get("run_number", 0))
            stop(f"CI for {sha} ended with {last.get('conclusion')}, and no run of it succeeded: "
                 f"{last.get('html_url')}")
        said = ", ".join(f"{run.get('status')} {run.get('html_url')}" for run in going) or "no run yet"
        if time.monotonic() >= deadline:
            stop(f"no CI run succeeded for {sha} within {minutes} minutes: {said}")
        print(f"waiting for CI for {sha}: {said}")
        time.sleep(EVERY_SECONDS)


def find_release(tag):
    """The release of TAG, draft or public, or None. Asking by tag finds
    only a public release: a draft is found in the list."""
    page = 1
    while True:
        releases = call("GET", f"/repos/{REPOSITORY}/releases?per_page=100&page={page}")
        for release in releases:
            if release.get("tag_name") == tag:
                return release
        if len(releases) < 100:
            return None
        page += 1


def digest(path):
    with open(path, "rb") as f:
        return "sha256:" + hashlib.sha256(f.read()).hexdigest()


def in_place(asset, path):
    """Whether the asset is the file: uploaded whole, of its size, and of its
    digest where the API gives one."""
    return (asset.get("state") == "uploaded" and asset.get("size") == os.path.getsize(path)
            and asset.get("digest") in (None, digest(path)))


def named_once(files):
    """Stops where two FILEs have one name: the second upload of a name is
    refused (422, already_exists), and only a run again would pass."""
    names = [os.path.basename(path) for path in files]
    twice = sorted({name for name in names if names.count(name) > 1})
    if twice:
        stop(f"named more than once among the files: {' '.join(twice)}")


def release(tag, notes, *files):
    named_once(files)
    found = find_release(tag)
    if found and not found.get("draft"):
        print(f"the release {tag} is public already: left as it is")
        return 0
    if not found:
        with open(notes, encoding="utf-8") as f:
            found = call("POST", f"/repos/{REPOSITORY}/releases",
                         {"tag_name": tag, "name": tag, "body": f.read(), "draft": True})
        print(f"made the draft release {tag}")
    else:
        print(f"the draft release {tag} is there: its assets are completed")
    assets = {asset["name"]: asset for asset in
              call("GET", f"/repos/{REPOSITORY}/releases/{found['id']}/assets?per_page=100")}
    upload = found["upload_url"].split("{")[0]
    for path in files:
        name = os.path.basename(path)
        asset = assets.get(name)
        if asset and in_place(asset, path):
            print(f"  {name}: there")
            continue
        if asset:
            call("DELETE", f"/repos/{REPOSITORY}/releases/assets/{asset['id']}")
        with open(path, "rb") as f:
            call("POST", f"{upload}?name={urllib.parse.quote(name)}", data=f.read(),
                 content_type="application/octet-stream")
        print(f"  {name}: {'replaced' if asset else 'uploaded'}")
    return 0


def publish(tag, *files):
    named_once(files)
    found = find_release(tag)
    if not found:
        stop(f"no release {tag}: run the release step first")
    if not found.get("draft"):
        print(f"the release {tag} is public already")
        return 0
    assets = {asset["name"]: asset for asset in
              call("GET", f"/repos/{REPOSITORY}/releases/{found['id']}/assets?per_page=100")}
    missing = [os.path.basename(path) for path in files
               if not (os.path.basename(path) in assets
                       and in_place(assets[os.path.basename(path)], path))]
    if missing:
        stop(f"the draft {tag} lacks {' '.join(missing)}: it stays a draft")
    call("PATCH", f"/repos/{REPOSITORY}/releases/{found['id']}", {"draft": False})
    print(f"the release {tag} is public")
    return 0


def bucket(path, branch):
    with open(path, "rb") as f:
        wanted = f.read()
    where = f"/repos/{REPOSITORY}/contents/bucket/plainsh.json"
    try:
        there = call("GET", f"{where}?ref={urllib.parse.quote(branch)}")
    except Refused as refused:
        if refused.status != 404:
            raise
        there = None
    if there and base64.b64decode(there.get("content", "")) == wanted:
        print(f"bucket/plainsh.json on {branch} is this release's already")
        return 0
    version = json.loads(wanted).get("version")
    call("PUT", where, {
        "message": f"Scoop bucket: plainsh {version}",
        "content": base64.b64encode(wanted).decode(), "branch": branch,
        **({"sha": there["sha"]} if there else {})})
    print(f"committed bucket/plainsh.json for {version} on {branch}")
    return 0


STEPS = {"wait-ci": (wait_ci, 1, 2), "release": (release, 3, None),
         "publish": (publish, 2, None), "bucket": (bucket, 2, 2)}


def main(arguments):
    step = STEPS.get(arguments[0] if arguments else None)
    words = arguments[1:]
    if not step or len(words) < step[1] or (step[2] and len(words) > step[2]):
        sys.exit(__doc__)
    if not REPOSITORY or not TOKEN:
        stop("GITHUB_REPOSITORY and GH_TOKEN are needed")
    try:
        return step[0](*words)
    except Refused as refused:
        stop(str(refused))
    except urllib.error.URLError as error:
        stop(f"{API}: {error.reason}")


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
