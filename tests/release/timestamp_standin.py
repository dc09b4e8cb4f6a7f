"""A stand-in for a signing authority's timestamp server (RFC 3161 over
HTTP), on 127.0.0.1, for the rehearsal of sign.yml alone: each request,
a DER TimeStampReq POSTed as application/timestamp-query, is answered by
`openssl ts -reply` with a throwaway authority of its own, made in FOLDER.

    with TimestampStandIn(folder) as tsa:  # tsa.url
"""
import http.server
import pathlib
import subprocess
import tempfile

import github_standin

CONFIG = """[tsa]
default_tsa = plainsh_tsa
[plainsh_tsa]
serial = {folder}/serial
signer_cert = {folder}/tsa.pem
signer_key = {folder}/tsa.key
signer_digest = sha256
default_policy = 1.2.3.4.1
digests = sha256, sha384, sha512
accuracy = secs:1
ess_cert_id_alg = sha256
[extensions]
extendedKeyUsage = critical,timeStamping
"""


class TimestampStandIn(github_standin.Served):
    def __init__(self, folder):
        self.folder = pathlib.Path(folder)
        self.folder.mkdir(parents=True, exist_ok=True)
        config = self.folder / "tsa.cnf"
        config.write_text(CONFIG.format(folder=self.folder))
        (self.folder / "serial").write_text("01\n")
        subprocess.run(["openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "2",
                        "-subj", "/CN=plainsh rehearsal timestamps", "-keyout", self.folder / "tsa.key",
                        "-out", self.folder / "tsa.pem", "-config", config, "-extensions", "extensions"],
                       check=True, capture_output=True)
        self.config = config
        super().__init__(self.handler())

    def reply(self, query):
        with tempfile.NamedTemporaryFile(dir=self.folder) as request:
            request.write(query)
            request.flush()
            return subprocess.run(["openssl", "ts", "-reply", "-config", self.config, "-queryfile",
                                   request.name], check=True, capture_output=True).stdout

    def handler(self):
        standin = self

        class Handler(http.server.BaseHTTPRequestHandler):
            def do_POST(self):
                query = self.rfile.read(int(self.headers.get("Content-Length") or 0))
                try:
                    data, status = standin.reply(query), 200
                except subprocess.CalledProcessError:
                    data, status = b"", 400
                self.send_response(status)
                self.send_header("Content-Type", "application/timestamp-reply")
                self.send_header("Content-Length", str(len(data)))
                self.end_headers()
                self.wfile.write(data)

            def log_message(self, *_):
                pass

        return Handler
