"""A local SMTP server for the mail tests: STARTTLS with the given certificate (unless
--plain), AUTH PLAIN/LOGIN for one user (only after STARTTLS), every message received written
to OUT as <n>.eml, and as <n>.json read by Python's own mail parser (envelope, From, To,
Subject and the text, decoded). Prints "PORT <port>" once it listens and runs until its
standard input closes."""

import argparse
import warnings
import email
import email.policy
import json
import logging
import socket
import ssl
import sys
from pathlib import Path

from aiosmtpd.controller import Controller
from aiosmtpd.smtp import AuthResult, LoginPassword


class Keep:
    def __init__(self, out):
        self.out = Path(out)
        self.count = 0

    async def handle_DATA(self, server, session, envelope):
        self.count += 1
        (self.out / f"{self.count}.eml").write_bytes(envelope.original_content)
        mail = email.message_from_bytes(envelope.original_content, policy=email.policy.default)
        (self.out / f"{self.count}.json").write_text(json.dumps({
            "mailFrom": envelope.mail_from, "rcptTo": envelope.rcpt_tos,
            "from": str(mail["From"]), "to": str(mail["To"]), "subject": str(mail["Subject"]),
            "date": str(mail["Date"]), "text": mail.get_content()}))
        return "250 Message accepted"


# aiosmtpd warns about its own use of a deprecated field on every login, and logs each refused
# handshake with its traceback; the tests check the outcomes themselves.
warnings.simplefilter("ignore")
logging.getLogger("mail.log").setLevel(logging.CRITICAL)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--cert")
    parser.add_argument("--key")
    parser.add_argument("--plain", action="store_true")
    parser.add_argument("--user", default="rondevo")
    parser.add_argument("--password", default="")
    parser.add_argument("--out", required=True)
    args = parser.parse_args()

    def authenticate(server, session, envelope, mechanism, auth_data):
        good = (isinstance(auth_data, LoginPassword) and auth_data.login == args.user.encode()
                and auth_data.password == args.password.encode())
        # handled=False: the server itself answers 535 to a failed login.
        return AuthResult(success=good, handled=False)

    options = {}
    if not args.plain:
        context = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
        context.load_cert_chain(args.cert, args.key)
        options = dict(tls_context=context, require_starttls=True, auth_require_tls=True,
                       authenticator=authenticate)
    # The controller checks that it listens by connecting to its port, so it needs a real one.
    with socket.socket() as probe:
        probe.bind(("127.0.0.1", 0))
        port = probe.getsockname()[1]
    controller = Controller(Keep(args.out), hostname="127.0.0.1", port=port,
                            server_hostname="localhost", **options)
    controller.start()
    print(f"PORT {port}", flush=True)
    sys.stdin.read()
    controller.stop()


main()
