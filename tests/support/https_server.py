"""A small HTTPS server on 127.0.0.1 for tests: https_server.py ROOT CERT KEY.

Prints its port on the first line of stdout, then serves:
  GET  /<path>            the file ROOT/<path> (404 when missing)
  GET  /stall/<path>      the headers and half of the file, then nothing more
  GET  /truncate/<path>   a Content-Length of the whole file, half of it, then the end
  GET  /status/<code>     an empty answer with that status
  GET  /endless/<path>    an answer without a length whose body never ends (POST too)
  POST /<path>            the body appended as one line to ROOT/posted.txt; 200, or the
                          status named by a file ROOT/post-status (e.g. "500")
"""
import http.server
import os
import ssl
import sys
import threading
import time

root, cert, key = sys.argv[1], sys.argv[2], sys.argv[3]


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def _file(self, relative):
        path = os.path.join(root, relative.lstrip("/"))
        if not os.path.realpath(path).startswith(os.path.realpath(root)) or not os.path.isfile(path):
            return None
        with open(path, "rb") as f:
            return f.read()

    def _endless(self):
        self.send_response(200)
        self.send_header("Content-Type", "text/plain")
        self.send_header("Connection", "close")
        self.end_headers()
        block = b"x" * 65536
        try:
            while True:
                self.wfile.write(block)
        except (BrokenPipeError, ConnectionResetError, ssl.SSLError, OSError):
            pass
        self.close_connection = True

    def do_GET(self):
        if self.path.startswith("/endless/"):
            self._endless()
            return
        if self.path.startswith("/status/"):
            self.send_response(int(self.path[len("/status/"):]))
            self.send_header("Content-Length", "0")
            self.end_headers()
            return
        for prefix in ("/stall/", "/truncate/"):
            if self.path.startswith(prefix):
                data = self._file(self.path[len(prefix):])
                if data is None:
                    break
                self.send_response(200)
                self.send_header("Content-Length", str(len(data)))
                self.end_headers()
                self.wfile.write(data[: len(data) // 2])
                self.wfile.flush()
                if prefix == "/stall/":
                    time.sleep(3600)
                self.close_connection = True
                return
        data = self._file(self.path)
        if data is None:
            self.send_response(404)
            self.send_header("Content-Length", "0")
            self.end_headers()
            return
        self.send_response(200)
        self.send_header("Content-Length", str(len(data)))
        self.end_headers()
        self.wfile.write(data)

    def do_POST(self):
        body = self.rfile.read(int(self.headers.get("Content-Length", "0")))
        if self.path.startswith("/endless/"):
            self._endless()
            return
        with open(os.path.join(root, "posted.txt"), "ab") as f:
            f.write(body + b"\n")
        status = 200
        status_file = os.path.join(root, "post-status")
        if os.path.isfile(status_file):
            with open(status_file) as f:
                status = int(f.read().strip())
        self.send_response(status)
        self.send_header("Content-Length", "2")
        self.end_headers()
        self.wfile.write(b"ok")


server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
server.daemon_threads = True
context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
context.load_cert_chain(cert, key)
server.socket = context.wrap_socket(server.socket, server_side=True)
sys.stdout.write("%d\n" % server.server_address[1])
sys.stdout.flush()
server.serve_forever()
