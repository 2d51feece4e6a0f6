#!/usr/bin/env python3
"""A small HTTPS server on 127.0.0.1 for trying the game by hand against an API host of our own.

It makes a throw-away certificate for 127.0.0.1 in the folder it is given (with the openssl
command), prints the --api-host and --ca-file to start the game with, answers each path from a
JSON file of {"path": {"status": N, "body": "..."}} (paths it does not know get 404) and logs every
request line. It binds to the loopback address only.

    python3 tools/dev-server/dev_server.py /tmp/devsrv
    python3 tools/dev-server/dev_server.py /tmp/devsrv --port 8443 --answers my-answers.json
"""

import argparse
import http.server
import json
import pathlib
import ssl
import subprocess
import sys
import urllib.parse

HERE = pathlib.Path(__file__).resolve().parent


def make_certificate(folder: pathlib.Path) -> tuple[pathlib.Path, pathlib.Path]:
    folder.mkdir(parents=True, exist_ok=True)
    cert, key = folder / "dev-server.crt", folder / "dev-server.key"
    if not (cert.exists() and key.exists()):
        subprocess.run(
            ["openssl", "req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:P-256",
             "-nodes", "-days", "7", "-subj", "/CN=127.0.0.1",
             "-addext", "subjectAltName=IP:127.0.0.1",
             "-addext", "basicConstraints=critical,CA:TRUE",
             "-keyout", str(key), "-out", str(cert)],
            check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        key.chmod(0o600)
    return cert, key


def load_answers(path: pathlib.Path) -> dict:
    answers = json.loads(path.read_text(encoding="utf-8"))
    if not isinstance(answers, dict):
        raise SystemExit(f"{path}: expected an object of paths")
    return answers


def handler_for(answers: dict):
    class Handler(http.server.BaseHTTPRequestHandler):
        protocol_version = "HTTP/1.1"

        def answer(self) -> None:
            path = urllib.parse.urlsplit(self.path).path
            entry = answers.get(path)
            status = int(entry.get("status", 200)) if entry else 404
            body = (entry.get("body", "") if entry else "not here").encode("utf-8")
            self.send_response(status)
            self.send_header("Content-Type", "text/plain; charset=utf-8")
            self.send_header("Content-Length", str(len(body)))
            self.end_headers()
            self.wfile.write(body)

        do_GET = answer
        do_POST = answer

        def log_request(self, code="-", size="-") -> None:
            print(f"{self.requestline} -> {code}", flush=True)

        def log_message(self, format, *args) -> None:  # noqa: A002 (the base class's name)
            print(format % args, file=sys.stderr, flush=True)

    return Handler


def main() -> int:
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("folder", type=pathlib.Path, help="where the throw-away certificate is kept")
    parser.add_argument("--port", type=int, default=0, help="the port (default: a free one)")
    parser.add_argument("--answers", type=pathlib.Path, default=HERE / "answers.json",
                        help="the JSON file of answers by path")
    args = parser.parse_args()

    answers = load_answers(args.answers)
    cert, key = make_certificate(args.folder)
    server = http.server.ThreadingHTTPServer(("127.0.0.1", args.port), handler_for(answers))
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(cert, key)
    server.socket = context.wrap_socket(server.socket, server_side=True)
    port = server.server_address[1]
    print(f"--api-host 127.0.0.1:{port} --ca-file {cert}", flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass
    return 0


if __name__ == "__main__":
    sys.exit(main())
