"""A stand-in for the part of GitHub's REST API that the release's steps
use, on 127.0.0.1, for the release rehearsal alone. It answers as GitHub's
API reference documents each endpoint: the status codes, the fields the
steps read, a draft release found in the list of releases but not by its
tag, an asset name or a tag that is taken refused with 422 and
`already_exists`, a file's update refused without its blob sha, and 401
without the token.

    with StandIn(token, runs=[...]) as api:  # api.url, api.requests, api.state
"""
import base64
import hashlib
import http.server
import json
import threading
import urllib.parse

REPOSITORY = "plainsh/plainsh"
# The token that the rehearsal's jobs are given as github.token.
TOKEN = "rehearsal-token"


class Served:
    """An HTTP server of a stand-in's on 127.0.0.1, on a port that was free,
    answering with HANDLER on a thread of its own while in a with block."""

    def __init__(self, handler):
        self.server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
        self.url = f"http://127.0.0.1:{self.server.server_address[1]}"

    def __enter__(self):
        threading.Thread(target=self.server.serve_forever, daemon=True).start()
        return self

    def __exit__(self, *_):
        self.server.shutdown()
        self.server.server_close()


class StandIn(Served):
    def __init__(self, token, runs=(), repository=REPOSITORY):
        # Each look at the CI runs gets the next answer; the last one stays.
        self.token = token
        self.repository = repository
        self.runs = list(runs)
        self.releases = []
        self.files = {}
        self.requests = []
        self.next_id = 1
        super().__init__(self.handler())

    def new_id(self):
        self.next_id += 1
        return self.next_id

    def answer(self, method, path, query, body):
        """(STATUS, JSON) for one request."""
        base = f"/repos/{self.repository}"
        parts = path.split("/")
        if path == f"{base}/actions/workflows/ci.yml/runs":
            runs = self.runs.pop(0) if len(self.runs) > 1 else (self.runs[0] if self.runs else [])
            runs = [run for run in runs if run.get("head_sha") == query.get("head_sha")]
            return 200, {"total_count": len(runs), "workflow_runs": runs}
        if path == f"{base}/releases" and method == "GET":
            page, size = int(query.get("page", 1)), int(query.get("per_page", 30))
            newest = list(reversed(self.releases))
            return 200, [self.shown(r) for r in newest[(page - 1) * size:page * size]]
        if path == f"{base}/releases" and method == "POST":
            request = json.loads(body)
            if any(r["tag_name"] == request["tag_name"] for r in self.releases):
                return 422, {"message": "Validation Failed", "errors": [
                    {"resource": "Release", "code": "already_exists", "field": "tag_name"}]}
            release = {"id": self.new_id(), "tag_name": request["tag_name"], "name": request.get("name"),
                       "body": request.get("body"), "draft": bool(request.get("draft")), "assets": []}
            self.releases.append(release)
            return 201, self.shown(release)
        if path.startswith(f"{base}/releases/tags/") and method == "GET":
            tag = urllib.parse.unquote(parts[-1])
            found = [r for r in self.releases if r["tag_name"] == tag and not r["draft"]]
            return (200, self.shown(found[0])) if found else (404, {"message": "Not Found"})
        if path.startswith(f"{base}/releases/assets/") and method == "DELETE":
            for release in self.releases:
                before = len(release["assets"])
                release["assets"] = [a for a in release["assets"] if str(a["id"]) != parts[-1]]
                if len(release["assets"]) != before:
                    return 204, None
            return 404, {"message": "Not Found"}
        release = self.release_at(path, base)
        if release is not None and path.endswith("/assets") and method == "GET":
            return 200, list(release["assets"])
        if release is not None and method == "PATCH":
            release.update({key: value for key, value in json.loads(body).items()
                            if key in ("draft", "name", "body")})
            return 200, self.shown(release)
        if path.startswith(f"/uploads{base}/releases/") and method == "POST":
            release = self.release_at(path[len("/uploads"):].rsplit("/assets", 1)[0], base)
            if release is None:
                return 404, {"message": "Not Found"}
            name = query.get("name", "")
            if any(a["name"] == name for a in release["assets"]):
                return 422, {"message": "Validation Failed", "errors": [
                    {"resource": "ReleaseAsset", "code": "already_exists", "field": "name"}]}
            asset = {"id": self.new_id(), "name": name, "size": len(body), "state": "uploaded",
                     "digest": "sha256:" + hashlib.sha256(body).hexdigest()}
            release["assets"].append(asset)
            return 201, asset
        if path.startswith(f"{base}/contents/"):
            name = path[len(f"{base}/contents/"):]
            if method == "GET":
                branch = query.get("ref", "main")
                there = self.files.get((branch, name))
                if there is None:
                    return 404, {"message": "Not Found"}
                return 200, {"name": name.split("/")[-1], "path": name, "sha": there["sha"],
                             "encoding": "base64", "type": "file",
                             "content": base64.encodebytes(there["data"]).decode()}
            if method == "PUT":
                request = json.loads(body)
                branch = request.get("branch", "main")
                there = self.files.get((branch, name))
                if there and "sha" not in request:
                    return 422, {"message": "Invalid request.\n\n\"sha\" wasn't supplied."}
                if there and request["sha"] != there["sha"]:
                    return 409, {"message": f"{name} does not match {request['sha']}"}
                data = base64.b64decode(request["content"])
                sha = hashlib.sha1(b"blob %d\0" % len(data) + data).hexdigest()
                self.files[(branch, name)] = {"sha": sha, "data": data, "message": request["message"]}
                return (200 if there else 201), {"content": {"path": name, "sha": sha},
                                                 "commit": {"message": request["message"]}}
        return 404, {"message": "Not Found"}

    def release_at(self, path, base):
        prefix = f"{base}/releases/"
        if not path.startswith(prefix):
            return None
        number = path[len(prefix):].split("/")[0]
        found = [r for r in self.releases if str(r["id"]) == number]
        return found[0] if found else None

    def shown(self, release):
        return {**{key: value for key, value in release.items() if key != "assets"},
                "assets": list(release["assets"]),
                "upload_url": f"{self.url}/uploads/repos/{self.repository}/releases/{release['id']}"
                              "/assets{?name,label}"}

    def handler(self):
        standin = self

        class Handler(http.server.BaseHTTPRequestHandler):
            def respond(self):
                url = urllib.parse.urlsplit(self.path)
                query = dict(urllib.parse.parse_qsl(url.query))
                body = self.rfile.read(int(self.headers.get("Content-Length") or 0))
                standin.requests.append((self.command, url.path, query))
                if self.headers.get("Authorization") != f"Bearer {standin.token}":
                    status, reply = 401, {"message": "Bad credentials"}
                else:
                    status, reply = standin.answer(self.command, url.path, query, body)
                data = b"" if reply is None else json.dumps(reply).encode()
                self.send_response(status)
                self.send_header("Content-Type", "application/json; charset=utf-8")
                self.send_header("Content-Length", str(len(data)))
                self.end_headers()
                self.wfile.write(data)

            do_GET = do_POST = do_PUT = do_PATCH = do_DELETE = respond

            def log_message(self, *_):
                pass

        return Handler
