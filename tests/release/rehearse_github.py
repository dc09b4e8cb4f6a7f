#!/usr/bin/env python3
"""The release workflow's GitHub steps (scripts/release/github.py), run as
the workflow runs them, against the API's stand-in on 127.0.0.1
(github_standin.py):

rehearse_github.py CASE SOURCE WORK

- ci_wait: a run queued, then in progress, then successful, goes on; a run
  that failed, and one cancelled, stop with the conclusion and the run's
  address; a run of another commit is not this one's, and with none, the
  wait stops at its limit.
- github_release: a file named twice stops the step before it asks the
  API anything; the first run makes a draft with every file; a run again
  finds the draft and uploads nothing; after a failed upload (an asset
  left half-written) and a file that differs, a run again completes them;
  publishing waits for every file, then makes the release public, and
  the release step run after that leaves it so.
- bucket: bucket/plainsh.json committed where it is not, left where it is
  this release's, and updated, with its blob's sha, where it differs.
"""
import json
import os
import pathlib
import subprocess
import sys

import github_standin

FAILURES = []
TOKEN = "rehearsal-token"
SHA = "0123456789abcdef0123456789abcdef01234567"


def check(what, ok, said=""):
    print(f"{'ok' if ok else 'FAILED'}: {what}" + ("" if ok else f"\n{said}"))
    if not ok:
        FAILURES.append(what)


def step(source, api, *words, token=TOKEN):
    env = {"PATH": os.environ["PATH"], "GITHUB_API_URL": api.url, "GH_TOKEN": token,
           "GITHUB_REPOSITORY": github_standin.REPOSITORY, "PLAINSH_WAIT_EVERY_SECONDS": "0.05"}
    ran = subprocess.run([sys.executable, str(source / "scripts" / "release" / "github.py"), *words],
                         capture_output=True, text=True, env=env, timeout=120)
    return ran.returncode, ran.stdout + ran.stderr


def run(sha=SHA, status="completed", conclusion=None, number=1):
    return {"id": number, "run_number": number, "head_sha": sha, "status": status,
            "conclusion": conclusion, "html_url": f"https://github.com/plainsh/plainsh/actions/runs/{number}"}


def ci_wait(source, _work):
    cases = [
        ("queued, in progress, then success: goes on",
         [[run(status="queued")], [run(status="in_progress")], [run(conclusion="success")]], "1", 0,
         "CI passed"),
        ("a run that failed stops, with its conclusion",
         [[run(status="in_progress")], [run(conclusion="failure")]], "1", 1, "ended with failure"),
        ("a run cancelled stops", [[run(conclusion="cancelled")]], "1", 1, "ended with cancelled"),
        ("a failed run, then its re-run succeeding: goes on",
         [[run(conclusion="failure"), run(status="in_progress", number=2)],
          [run(conclusion="failure"), run(conclusion="success", number=2)]], "1", 0, "CI passed"),
        ("another commit's success is not this one's; none stops at the limit",
         [[run(sha="f" * 40, conclusion="success")]], "0.005", 1, "no CI run succeeded"),
    ]
    for what, runs, minutes, wanted, said in cases:
        with github_standin.StandIn(TOKEN, runs) as api:
            status, output = step(source, api, "wait-ci", SHA, minutes)
        check(f"wait-ci: {what}: status {status}", status == wanted and said in output, output)
    with github_standin.StandIn(TOKEN, [[run(conclusion="success")]]) as api:
        status, output = step(source, api, "wait-ci", SHA, "1", token="another")
    check("wait-ci: a token the API refuses stops, with its answer",
          status == 1 and "HTTP 401" in output, output)


def github_release(source, work):
    work.mkdir(parents=True, exist_ok=True)
    notes = work / "notes.md"
    notes.write_text("- what this release brings\n")
    files = []
    for name, text in (("plainsh-9.9.9.9-win32-i386.zip", "i386"), ("SHA256SUMS", "sums"),
                       ("plainsh.plainsh.installer.yaml", "winget")):
        (work / name).write_text(text)
        files.append(str(work / name))
    tag = "v9.9.9.9"
    with github_standin.StandIn(TOKEN) as api:
        status, output = step(source, api, "release", tag, str(notes), *files, files[0])
        check("release: a file named twice stops it before it asks anything",
              status == 1 and "named more than once" in output and not api.requests, output)
        status, output = step(source, api, "release", tag, str(notes), *files)
        release = api.releases[0] if api.releases else {}
        check("release: the first run makes a draft with every file",
              status == 0 and len(api.releases) == 1 and release.get("draft") is True
              and sorted(a["name"] for a in release.get("assets", [])) == sorted(map(os.path.basename, files)),
              output)
        check("release: the notes are the draft's text", release.get("body") == notes.read_text(), output)
        uploads = len([r for r in api.requests if r[0] == "POST"])
        status, output = step(source, api, "release", tag, str(notes), *files)
        check("release: run again, it finds the draft, which asking by tag does not, and uploads nothing",
              status == 0 and len(api.releases) == 1
              and len([r for r in api.requests if r[0] == "POST"]) == uploads, output)
        # A failed upload leaves its asset half-written; a file rebuilt differs.
        release["assets"][0]["state"] = "starter"
        (work / "SHA256SUMS").write_text("other sums")
        status, publish_output = step(source, api, "publish", tag, *files)
        check("publish: a draft that lacks a file stays a draft",
              status == 1 and release["draft"] is True and "lacks" in publish_output, publish_output)
        status, output = step(source, api, "release", tag, str(notes), *files)
        sums = [a for a in release["assets"] if a["name"] == "SHA256SUMS"]
        check("release: run again, the half-written asset and the file that differs are replaced",
              status == 0 and output.count("replaced") == 2 and len(release["assets"]) == 3
              and sums and sums[0]["size"] == len("other sums"), output)
        status, output = step(source, api, "publish", tag, *files)
        check("publish: with every file there, the release is public",
              status == 0 and release["draft"] is False, output)
        status, output = step(source, api, "release", tag, str(notes), *files)
        check("release: run after the release is public, it leaves it so and succeeds",
              status == 0 and "public already" in output and len(api.releases) == 1, output)
        status, output = step(source, api, "publish", tag, *files)
        check("publish: run again, it succeeds", status == 0, output)


def bucket(source, work):
    work.mkdir(parents=True, exist_ok=True)
    manifest = work / "plainsh.json"
    manifest.write_text(json.dumps({"version": "9.9.9.9"}, indent=4) + "\n")
    key = ("main", "bucket/plainsh.json")
    with github_standin.StandIn(TOKEN) as api:
        status, output = step(source, api, "bucket", str(manifest), "main")
        check("bucket: committed where it is not",
              status == 0 and api.files.get(key, {}).get("data") == manifest.read_bytes(), output)
        puts = len([r for r in api.requests if r[0] == "PUT"])
        status, output = step(source, api, "bucket", str(manifest), "main")
        check("bucket: left where it is this release's",
              status == 0 and len([r for r in api.requests if r[0] == "PUT"]) == puts, output)
        manifest.write_text(json.dumps({"version": "9.9.9.10"}, indent=4) + "\n")
        status, output = step(source, api, "bucket", str(manifest), "main")
        check("bucket: updated, with its blob's sha, where it differs",
              status == 0 and api.files[key]["data"] == manifest.read_bytes()
              and "9.9.9.10" in api.files[key]["message"], output)


CASES = {"ci_wait": ci_wait, "github_release": github_release, "bucket": bucket}


def main(case, source, work):
    CASES[case](pathlib.Path(source), pathlib.Path(work))
    print(f"{len(FAILURES)} failed")
    return 1 if FAILURES else 0


if __name__ == "__main__":
    if len(sys.argv) != 4 or sys.argv[1] not in CASES:
        sys.exit(__doc__)
    sys.exit(main(*sys.argv[1:]))
