#!/usr/bin/python3
"""A small stand-in for a cloud provider's web API on 127.0.0.1 over TLS, for tests.

Usage: cloud_fake.py PROVIDER ROOT CERT KEY
Prints the port on the first line of standard output once it listens. Files stored by
uploads go under ROOT/files/<remote path>; every request is appended to
ROOT/requests.jsonl as one JSON object. ROOT/control.json, read at each request, injects
faults:
  "expired": [tokens]            bearer tokens answered 401
  "status": {path: code}         answer that status (empty JSON body) to that path
  "status_at": {path: [n, code]} answer that status to the n-th request to that path
  "drop": {path: n}              close the connection without an answer at the n-th
                                 request to that path (1-based), once
  "stall": {path: seconds}       wait that long before answering that path
  "hold": {path: name}           answer that path only once the file ROOT/<name> exists
                                 (at most 60 seconds later)
  "result": {path: code}         (pCloud) answer 200 with that non-zero "result"
  "endless": {path: true}        answer 200 with a JSON body that never ends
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


CONTROL_STAMP = [None]


def control():
    """The faults in force; request counts start again whenever the file changes."""
    path = os.path.join(ROOT, "control.json")
    try:
        with open(path) as f:
            text = f.read()
        stamp = (os.stat(path).st_mtime_ns, text)
        value = json.loads(text)
    except (OSError, ValueError):
        stamp, value = None, {}
    with LOCK:
        if stamp != CONTROL_STAMP[0]:
            CONTROL_STAMP[0] = stamp
            COUNTS.clear()
    return value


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

    def reply_endless(self):
        self.send_response(200)
        self.send_header("Content-Type", "application/json")
        self.send_header("Connection", "close")
        self.end_headers()
        self.close_connection = True
        block = b" " * 65536
        try:
            self.wfile.write(b'{"name": "')
            while True:
                self.wfile.write(block)
        except (BrokenPipeError, ConnectionResetError, ssl.SSLError, OSError):
            pass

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
        ctl = control()
        with LOCK:
            with open(os.path.join(ROOT, "requests.jsonl"), "a") as f:
                f.write(json.dumps(entry) + "\n")
            COUNTS[path] = COUNTS.get(path, 0) + 1
            count = COUNTS[path]

        def rule(name):
            # A key ending in "/" stands for every path below it.
            for key, value in ctl.get(name, {}).items():
                if key == path or (key.endswith("/") and path.startswith(key)):
                    return value
            return None
        if rule("stall"):
            time.sleep(rule("stall"))
        if rule("hold"):
            release = os.path.join(ROOT, rule("hold"))
            for _ in range(600):
                if os.path.exists(release):
                    break
                time.sleep(0.1)
        if rule("drop") == count:
            self.close_connection = True
            self.connection.shutdown(2)
            return
        auth = self.headers.get("Authorization") or ""
        if not auth.startswith("Bearer ") or auth[7:] in ctl.get("expired", []):
            if not self.bearer_free(path):
                return self.reply(401, {"error": "invalid_access_token"})
        if rule("endless"):
            return self.reply_endless()
        if rule("status"):
            return self.reply(int(rule("status")), {})
        if rule("status_at") and rule("status_at")[0] == count:
            return self.reply(int(rule("status_at")[1]), {})
        getattr(self, "handle_" + PROVIDER)(path, query, body)

    def bearer_free(self, path):
        return path.startswith("/upload-session/") or path in ("/token", "/common/oauth2/v2.0/token")

    do_GET = do_POST = do_PUT = handle_any

    # Dropbox API v2 ------------------------------------------------------------------
    def handle_dropbox(self, path, query, body):
        parsed = {}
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


# pCloud --------------------------------------------------------------------------
# Errors come as status 200 with a non-zero "result", as the real service answers.
PCLOUD_FOLDERS = {"/": 0}
PCLOUD_IDS = {0: "/"}


def pcloud_query(query):
    from urllib.parse import parse_qsl
    return dict(parse_qsl(query, keep_blank_values=True))


def handle_pcloud(self, path, query, body):
    q = pcloud_query(query)
    ctl = control()
    if path == "/userinfo":
        return self.reply(200, {"result": 0, "email": "ada@example.com", "userid": 7})
    if path in ctl.get("result", {}):
        return self.reply(200, {"result": int(ctl["result"][path]), "error": "Refused by the fake."})
    if path in ("/createfolderifnotexists", "/createfolder"):
        with LOCK:
            parent = PCLOUD_IDS.get(int(q.get("folderid", "0")))
            if parent is None:
                return self.reply(200, {"result": 2005, "error": "Directory does not exist."})
            full = parent.rstrip("/") + "/" + q["name"]
            if full in PCLOUD_FOLDERS:
                if path == "/createfolder":
                    return self.reply(200, {"result": 2004, "error": "File or folder already exists."})
            else:
                PCLOUD_FOLDERS[full] = 1000 + len(PCLOUD_FOLDERS)
                PCLOUD_IDS[PCLOUD_FOLDERS[full]] = full
                os.makedirs(os.path.join(ROOT, "files", full.lstrip("/")), exist_ok=True)
            return self.reply(200, {"result": 0, "metadata": {"folderid": PCLOUD_FOLDERS[full], "name": q["name"]}})
    if path == "/uploadfile":
        if self.headers.get("Content-Type") != "application/octet-stream":
            return self.reply(200, {"result": 1000, "error": "content type"})
        folder = PCLOUD_IDS.get(int(q.get("folderid", "0")))
        if folder is None:
            return self.reply(200, {"result": 2005, "error": "Directory does not exist."})
        store(folder.rstrip("/") + "/" + q["filename"], body, True)
        return self.reply(200, {"result": 0, "metadata": [{"name": q["filename"], "size": len(body)}]})
    return self.reply(404, {"error": "no route"})


Handler.handle_pcloud = handle_pcloud


# Google Drive API v3 ---------------------------------------------------------------
# "/token" renews tokens: the refresh token "refresh-ok" gives "renewed-<n>" (also
# accepted from then on); others get 400. The resumable session's address is on this fake.
DRIVE_UPLOADS = {}


def handle_gdrive(self, path, query, body):
    from urllib.parse import parse_qsl
    if path == "/token":
        form = dict(parse_qsl(body.decode()))
        if form.get("grant_type") != "refresh_token" or form.get("refresh_token") != "refresh-ok" or \
                not form.get("client_id") or not form.get("client_secret"):
            return self.reply(400, {"error": "invalid_grant"})
        with LOCK:
            NEXT[0] += 1
            token = "renewed-%d" % NEXT[0]
        return self.reply(200, {"access_token": token, "expires_in": 3599, "token_type": "Bearer"})
    if path == "/drive/v3/about":
        return self.reply(200, {"user": {"displayName": "Ada Lovelace", "emailAddress": "ada@example.com"}})
    if path == "/drive/v3/files" and self.command == "POST":
        with LOCK:
            NEXT[0] += 1
            return self.reply(200, {"id": "folder-%d" % NEXT[0], "name": json.loads(body)["name"]})
    if path == "/drive/v3/files/generateIds":
        return self.reply(200, {"ids": ["generated-1"], "kind": "drive#generatedIds"})
    if path == "/upload/drive/v3/files/" and self.command == "POST":
        meta = json.loads(body)
        with LOCK:
            NEXT[0] += 1
            sid = str(NEXT[0])
            DRIVE_UPLOADS[sid] = meta
        return self.reply(200, {}, headers={"Location": "https://127.0.0.1:%d/upload-session/%s" %
                                            (self.server.server_address[1], sid)})
    if path.startswith("/upload-session/") and self.command == "PUT":
        meta = DRIVE_UPLOADS.pop(path.rsplit("/", 1)[1], None)
        if meta is None:
            return self.reply(404, {"error": "no session"})
        store("/" + meta["parents"][0] + "/" + meta["name"], body, True)
        return self.reply(200, {"id": "file-1", "name": meta["name"]})
    return self.reply(404, {"error": "no route"})


Handler.handle_gdrive = handle_gdrive


# Microsoft Graph v1.0 ----------------------------------------------------------------
# "/common/oauth2/v2.0/token" renews tokens like the Drive fake's "/token" and hands out
# a new refresh token too. Upload sessions live on this fake under /upload-session/.
GRAPH_ITEMS = {}  # drive path -> item id
GRAPH_SESSIONS = {}  # session id -> [drive path, total size, bytearray]


def graph_item_id(drive_path):
    with LOCK:
        if drive_path not in GRAPH_ITEMS:
            NEXT[0] += 1
            GRAPH_ITEMS[drive_path] = "item-%d" % NEXT[0]
        return GRAPH_ITEMS[drive_path]


def handle_onedrive(self, path, query, body):
    from urllib.parse import parse_qsl, unquote
    if path == "/common/oauth2/v2.0/token":
        form = dict(parse_qsl(body.decode()))
        if form.get("grant_type") != "refresh_token" or not form.get("refresh_token", "").startswith("refresh-ok") \
                or not form.get("client_id") or not form.get("client_secret") or not form.get("redirect_uri"):
            return self.reply(400, {"error": "invalid_grant"})
        with LOCK:
            NEXT[0] += 1
            n = NEXT[0]
        return self.reply(200, {"access_token": "renewed-%d" % n, "refresh_token": "refresh-ok-%d" % n,
                                "expires_in": 3599, "token_type": "Bearer"})
    if path == "/v1.0/me/drive" and self.command == "GET":
        return self.reply(200, {"id": "drive-1", "owner": {"user": {"displayName": "Ada Lovelace",
                                                                      "id": "5f3c1a2b-user"}}})
    if path == "/v1.0/me/drive/root/children" and self.command == "POST":
        meta = json.loads(body)
        folder = os.path.join(ROOT, "files", meta["name"])
        if os.path.isdir(folder):
            return self.reply(409, {"error": {"code": "nameAlreadyExists", "message": "exists"}})
        os.makedirs(folder)
        return self.reply(201, {"id": graph_item_id("/" + meta["name"]), "name": meta["name"]})
    if path.startswith("/v1.0/me/drive/root:/"):
        item = unquote(path[len("/v1.0/me/drive/root:"):])
        if self.command == "GET":
            if not os.path.exists(os.path.join(ROOT, "files", item.lstrip("/"))):
                return self.reply(404, {"error": {"code": "itemNotFound"}})
            return self.reply(200, {"id": graph_item_id(item)})
        if item.endswith(":/content") and self.command == "PUT":
            if self.headers.get("Content-Type") != "application/octet-stream":
                return self.reply(400, {"error": {"code": "invalidRequest"}})
            store(item[:-len(":/content")], body, True)
            return self.reply(201, {"id": graph_item_id(item), "size": len(body)})
        if item.endswith(":/createUploadSession") and self.command == "POST":
            with LOCK:
                NEXT[0] += 1
                sid = "od-%d" % NEXT[0]
                GRAPH_SESSIONS[sid] = [item[:-len(":/createUploadSession")], None, bytearray()]
            return self.reply(200, {"uploadUrl": "https://127.0.0.1:%d/upload-session/%s" %
                                    (self.server.server_address[1], sid)})
    if path.startswith("/upload-session/") and self.command == "PUT":
        import re
        match = re.fullmatch(r"bytes (\d+)-(\d+)/(\d+)", self.headers.get("Content-Range") or "")
        with LOCK:
            session = GRAPH_SESSIONS.get(path.rsplit("/", 1)[1])
            if session is None:
                return self.reply(404, {"error": {"code": "itemNotFound"}})
            if not match:
                return self.reply(400, {"error": {"code": "invalidRange"}})
            first, last, total = (int(g) for g in match.groups())
            data = session[2]
            if first != len(data) or last - first + 1 != len(body) or (session[1] not in (None, total)):
                return self.reply(416, {"error": {"code": "invalidRange"},
                                        "nextExpectedRanges": ["%d-" % len(data)]})
            session[1] = total
            data.extend(body)
            if len(data) < total:
                return self.reply(202, {"nextExpectedRanges": ["%d-" % len(data)]})
            del GRAPH_SESSIONS[path.rsplit("/", 1)[1]]
        store(session[0], bytes(data), True)
        return self.reply(201, {"id": graph_item_id(session[0]), "size": total})
    return self.reply(404, {"error": "no route"})


Handler.handle_onedrive = handle_onedrive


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
