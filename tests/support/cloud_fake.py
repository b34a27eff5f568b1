#!/usr/bin/python3
"""A small stand-in for a cloud provider's web API on 127.0.0.1 over TLS, for tests.

Usage: cloud_fake.py PROVIDER ROOT CERT KEY
Prints the port on the first line of standard output once it listens. Files stored by
uploads go under ROOT/files/<remote path>; every request is appended to
ROOT/requests.jsonl as one JSON object. ROOT/control.json, read at each request, injects
faults:
  "expired": [tokens]            bearer tokens answered 401
  "status": {path: code}         answer that status (empty JSON body) to that path
  "drop": {path: n}              close the connection without an answer at the n-th
                                 request to that path (1-based), once
  "stall": {path: seconds}       wait that long before answering that path
"""
import json
import os
import ssl
import sys
import threading
import time
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

PROVIDER, ROOT, CERT, KEY = sys.argv[1:5]
LOCK = threading.Lock()
COUNTS = {}
SESSIONS = {}
NEXT = [1]


def control():
    try:
        with open(os.path.join(ROOT, "control.json")) as f:
            return json.load(f)
    except (OSError, ValueError):
        return {}


def store(path, data, autorename=False):
    target = os.path.join(ROOT, "files", path.lstrip("/"))
    if os.path.exists(target):
        if not autorename:
            return None
        base, ext = os.path.splitext(target)
        n = 1
        while os.path.exists("%s (%d)%s" % (base, n, ext)):
            n += 1
        target = "%s (%d)%s" % (base, n, ext)
    os.makedirs(os.path.dirname(target), exist_ok=True)
    with open(target, "wb") as f:
        f.write(data)
    return target


class Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def reply(self, code, body=b"", content_type="application/json", headers=None):
        if isinstance(body, (dict, list)):
            body = json.dumps(body).encode()
        self.send_response(code)
        self.send_header("Content-Type", content_type)
        self.send_header("Content-Length", str(len(body)))
        for name, value in (headers or {}).items():
            self.send_header(name, value)
        self.end_headers()
        self.wfile.write(body)

    def handle_any(self):
        length = int(self.headers.get("Content-Length") or 0)
        body = self.rfile.read(length) if length else b""
        path = self.path.split("?")[0]
        query = self.path[len(path) + 1:]
        entry = {
            "method": self.command, "path": path, "query": query, "length": len(body),
            "authorization": self.headers.get("Authorization"),
            "content_type": self.headers.get("Content-Type"),
            "content_length": self.headers.get("Content-Length"),
            "api_arg": self.headers.get("Dropbox-API-Arg"),
            "content_range": self.headers.get("Content-Range"),
        }
        if self.headers.get("Content-Type", "").startswith("application/json") or \
                self.headers.get("Content-Type", "").startswith("application/x-www-form-urlencoded"):
            entry["body"] = body.decode("utf-8", "replace")
        with LOCK:
            with open(os.path.join(ROOT, "requests.jsonl"), "a") as f:
                f.write(json.dumps(entry) + "\n")
            COUNTS[path] = COUNTS.get(path, 0) + 1
            count = COUNTS[path]
        ctl = control()
        if ctl.get("stall", {}).get(path):
            time.sleep(ctl["stall"][path])
        if ctl.get("drop", {}).get(path) == count:
            self.close_connection = True
            self.connection.shutdown(2)
            return
        auth = self.headers.get("Authorization") or ""
        if not auth.startswith("Bearer ") or auth[7:] in ctl.get("expired", []):
            if not self.bearer_free(path):
                return self.reply(401, {"error": "invalid_access_token"})
        if path in ctl.get("status", {}):
            return self.reply(int(ctl["status"][path]), {})
        getattr(self, "handle_" + PROVIDER)(path, query, body)

    def bearer_free(self, path):
        return path.startswith("/upload-session/")

    do_GET = do_POST = do_PUT = handle_any

    # Dropbox API v2 ------------------------------------------------------------------
    def handle_dropbox(self, path, query, body):
        arg = self.headers.get("Dropbox-API-Arg")
        if arg is not None:
            parsed = json.loads(arg)
            compact = json.dumps(parsed, separators=(",", ":"), sort_keys=True, ensure_ascii=True)
            if compact != arg:
                return self.reply(400, {"error": "Dropbox-API-Arg is not compact, sorted ASCII JSON"})
        if path == "/2/users/get_current_account":
            return self.reply(200, {"account_id": "dbid:AA1", "email": "ada@example.com",
                                    "name": {"display_name": "Ada Lovelace"}})
        if path == "/2/files/create_folder_v2":
            folder = os.path.join(ROOT, "files", json.loads(body)["path"].lstrip("/"))
            if os.path.isdir(folder):
                return self.reply(409, {"error": {".tag": "path"}})
            os.makedirs(folder)
            return self.reply(200, {"metadata": {"name": "Harbell"}})
        if self.headers.get("Content-Type") != "application/octet-stream":
            return self.reply(400, {"error": "content type"})
        if path == "/2/files/upload":
            if store(parsed["path"], body, parsed["autorename"]) is None:
                return self.reply(409, {"error": {".tag": "path", "reason": "conflict"}})
            return self.reply(200, {"size": len(body)})
        if path == "/2/files/upload_session/start":
            with LOCK:
                sid = "session-%d" % NEXT[0]
                NEXT[0] += 1
                SESSIONS[sid] = bytearray(body)
            return self.reply(200, {"session_id": sid})
        if path in ("/2/files/upload_session/append_v2", "/2/files/upload_session/finish"):
            cursor = parsed["cursor"]
            with LOCK:
                data = SESSIONS.get(cursor["session_id"])
                if data is None:
                    return self.reply(404, {"error": "not_found"})
                if cursor["offset"] != len(data):
                    return self.reply(409, {"error": {".tag": "incorrect_offset", "correct_offset": len(data)}})
                data.extend(body)
            if path.endswith("append_v2"):
                return self.reply(200, {})
            commit = parsed["commit"]
            if store(commit["path"], bytes(data), commit["autorename"]) is None:
                return self.reply(409, {"error": "conflict"})
            return self.reply(200, {"size": len(data)})
        return self.reply(404, {"error": "no route"})


def main():
    server = ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    server.daemon_threads = True
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(CERT, KEY)
    server.socket = context.wrap_socket(server.socket, server_side=True)
    print(server.server_address[1], flush=True)
    server.serve_forever()


if __name__ == "__main__":
    main()
