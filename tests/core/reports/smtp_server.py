"""A loopback SMTP server for the mail tests, on aiosmtpd.

  smtp_server.py --out DIR --user U --password P [--cert C --key K]

With a certificate it offers STARTTLS and requires it before MAIL and AUTH; without one it
offers no TLS at all. AUTH is required. --stall-after-data takes each message in and then never answers it
(for at most a minute), as a hung relay does. Every accepted message is written to DIR/<n>.eml
with DIR/<n>.json holding the envelope; every AUTH attempt is appended to DIR/auth.log.
Prints "PORT <n>" once it listens and stops when its standard input closes.
"""
import argparse
import asyncio
import json
import os
import socket
import ssl
import sys

from aiosmtpd.controller import Controller
from aiosmtpd.smtp import AuthResult, LoginPassword


class Recorder:
    def __init__(self, out, stall):
        self.out = out
        self.count = 0
        self.stall = stall

    async def handle_DATA(self, server, session, envelope):
        if self.stall:
            await asyncio.sleep(60)
            return "451 Too late"
        self.count += 1
        stem = os.path.join(self.out, str(self.count))
        with open(stem + ".eml", "wb") as f:
            f.write(envelope.original_content)
        with open(stem + ".json", "w") as f:
            json.dump({"from": envelope.mail_from, "to": envelope.rcpt_tos}, f)
        return "250 OK"


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--out", required=True)
    parser.add_argument("--user", required=True)
    parser.add_argument("--password", required=True)
    parser.add_argument("--cert")
    parser.add_argument("--key")
    parser.add_argument("--stall-after-data", action="store_true")
    args = parser.parse_args()

    def authenticate(server, session, envelope, mechanism, auth_data):
        ok = isinstance(auth_data, LoginPassword) and \
            auth_data.login.decode() == args.user and auth_data.password.decode() == args.password
        with open(os.path.join(args.out, "auth.log"), "a") as f:
            f.write("%s %s %s\n" % (mechanism, "tls" if session.ssl else "plain", "ok" if ok else "denied"))
        # handled=False: the server itself answers "535" to a refused login.
        return AuthResult(success=ok, handled=False)

    tls = None
    if args.cert:
        tls = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
        tls.load_cert_chain(args.cert, args.key)

    with socket.socket() as probe:
        probe.bind(("127.0.0.1", 0))
        port = probe.getsockname()[1]
    controller = Controller(Recorder(args.out, args.stall_after_data), hostname="127.0.0.1", port=port,
                            tls_context=tls, require_starttls=tls is not None,
                            auth_require_tls=tls is not None, authenticator=authenticate,
                            auth_required=True)
    controller.start()
    print("PORT %d" % port, flush=True)
    sys.stdin.read()
    controller.stop()


if __name__ == "__main__":
    main()
