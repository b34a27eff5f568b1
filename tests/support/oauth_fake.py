#!/usr/bin/python3
"""A provider's sign-in and token service on 127.0.0.1 over TLS, for tests.

Usage: oauth_fake.py CERT KEY AUTHORIZE_PATH TOKEN_PATH MODE [CLIENT_ID]
The consent page (GET AUTHORIZE_PATH) grants at once: it answers 302 to the request's
redirect_uri with a fresh code and the request's state. The token endpoint (POST
TOKEN_PATH, form body) answers a bearer token for a code it issued, or a refresh token.
MODE: "normal"; "deny" (the redirect reports access_denied, no code); "badstate" (the
redirect carries another state); "nocode" (no code); "token400" (the token endpoint
answers 400 invalid_grant). With CLIENT_ID, the token endpoint answers 401
invalid_client to any other client (named by HTTP Basic or the form's client_id), as a
service does that checks the client when the code is exchanged. Prints the port once it
listens; each token request is written to standard error as one JSON line (grant type,
basic auth present, code_verifier present, redirect_uri, client_id).
"""
import base64
import hashlib
import json
import secrets
import ssl
import sys
import threading
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer
from urllib.parse import parse_qs, urlencode, urlsplit

CERT, KEY, AUTHORIZE, TOKEN, MODE = sys.argv[1:6]
CLIENT = sys.argv[6] if len(sys.argv) > 6 else ""
LOCK = threading.Lock()
CODES = {}  # code -> (redirect_uri, code_challenge)
REFRESH = set()


class Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def answer(self, status, body=b"", headers=()):
        self.send_response(status)
        for name, value in headers:
            self.send_header(name, value)
        self.send_header("Content-Length", str(len(body)))
        self.send_header("Connection", "close")
        self.end_headers()
        self.wfile.write(body)
        self.close_connection = True

    def answer_json(self, status, value):
        self.answer(status, json.dumps(value).encode(), [("Content-Type", "application/json")])

    def do_GET(self):
        url = urlsplit(self.path)
        if url.path != AUTHORIZE:
            return self.answer(404)
        query = {k: v[0] for k, v in parse_qs(url.query).items()}
        redirect = query.get("redirect_uri", "")
        if query.get("response_type") != "code" or not redirect:
            return self.answer(400)
        code = secrets.token_urlsafe(16)
        with LOCK:
            CODES[code] = (redirect, query.get("code_challenge"))
        back = {"code": code, "state": query.get("state", "")}
        if MODE == "deny":
            back = {"error": "access_denied", "state": back["state"]}
        elif MODE == "badstate":
            back["state"] = "not-the-pending-state"
        elif MODE == "nocode":
            del back["code"]
        separator = "&" if "?" in redirect else "?"
        self.answer(302, headers=[("Location", redirect + separator + urlencode(back))])

    def do_POST(self):
        length = int(self.headers.get("Content-Length") or 0)
        body = self.rfile.read(length).decode()
        if urlsplit(self.path).path != TOKEN:
            return self.answer(404)
        form = {k: v[0] for k, v in parse_qs(body, keep_blank_values=True).items()}
        grant = form.get("grant_type")
        authorization = self.headers.get("Authorization", "")
        client = form.get("client_id", "")
        if authorization.startswith("Basic "):
            client = base64.b64decode(authorization[6:]).decode(errors="replace").split(":", 1)[0]
        sys.stderr.write(json.dumps({
            "grant_type": grant,
            "basic": authorization.startswith("Basic "),
            "verifier": "code_verifier" in form,
            "redirect_uri": form.get("redirect_uri"),
            "client_id": client,
        }) + "\n")
        sys.stderr.flush()
        if MODE == "token400":
            return self.answer_json(400, {"error": "invalid_grant"})
        if CLIENT and client != CLIENT:
            return self.answer_json(401, {"error": "invalid_client"})
        with LOCK:
            if grant == "authorization_code":
                issued = CODES.pop(form.get("code", ""), None)
                ok = issued is not None and issued[0] == form.get("redirect_uri")
                challenge = issued[1] if issued else None
                if ok and challenge:
                    verifier = form.get("code_verifier", "").encode()
                    digest = base64.urlsafe_b64encode(hashlib.sha256(verifier).digest()).rstrip(b"=").decode()
                    ok = digest == challenge
            elif grant == "refresh_token":
                ok = form.get("refresh_token") in REFRESH
            else:
                ok = False
            if not ok:
                return self.answer_json(400, {"error": "invalid_grant"})
            refresh = secrets.token_urlsafe(16)
            REFRESH.add(refresh)
        self.answer_json(200, {"access_token": secrets.token_urlsafe(24), "token_type": "Bearer",
                               "expires_in": 3600, "refresh_token": refresh})


def main():
    server = ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(CERT, KEY)
    server.socket = context.wrap_socket(server.socket, server_side=True)
    print(server.server_address[1], flush=True)
    server.serve_forever()


if __name__ == "__main__":
    main()
