"""A pyftpdlib server on 127.0.0.1 for the tests; prints its port, then serves.

--user NAME:PASSWORD:FOLDER adds a user with full rights (or "elr" read-only rights
with --read-only); --anonymous FOLDER allows anonymous logons with upload rights there.
--cut-after N closes the first upload after N bytes, as a dropped connection would.
"""
import argparse
import logging
import warnings
import sys

warnings.simplefilter("ignore")  # pyftpdlib warns about the anonymous upload rights the tests want

from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import DTPHandler, FTPHandler
from pyftpdlib.servers import FTPServer

parser = argparse.ArgumentParser()
parser.add_argument("--user", action="append", default=[])
parser.add_argument("--anonymous")
parser.add_argument("--read-only", action="store_true")
parser.add_argument("--cut-after", type=int, default=0)
args = parser.parse_args()

authorizer = DummyAuthorizer()
for spec in args.user:
    name, password, folder = spec.split(":", 2)
    authorizer.add_user(name, password, folder, perm="elr" if args.read_only else "elradfmwMT")
if args.anonymous:
    authorizer.add_anonymous(args.anonymous, perm="elradfmwMT")

state = {"cut": args.cut_after}


class CuttingDTPHandler(DTPHandler):
    def handle_read(self):
        if state["cut"] <= 0:
            return DTPHandler.handle_read(self)
        chunk = self.recv(min(65536, state["cut"]))
        if chunk:
            self.file_obj.write(chunk)
            self.file_obj.flush()
            state["cut"] -= len(chunk)
        if state["cut"] <= 0:
            state["cut"] = -1  # only the first upload is cut
            control = self.cmd_channel
            self.close()
            control.close()

    handle_read_event = handle_read  # the base class binds its own handle_read here


class Handler(FTPHandler):
    dtp_handler = CuttingDTPHandler
    auth_failed_timeout = 0
    permit_foreign_addresses = False


logging.basicConfig(level=logging.WARNING)
Handler.authorizer = authorizer
server = FTPServer(("127.0.0.1", 0), Handler)
print(server.socket.getsockname()[1], flush=True)
try:
    server.serve_forever(handle_exit=True)
except KeyboardInterrupt:
    pass
sys.exit(0)
