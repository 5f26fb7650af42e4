#!/usr/bin/env python3
"""The network poll benchmark's reference client: polls a POP3 or IMAP4 server with the standard
library's poplib or imaplib, sending the commands Postlet sends, on one connection a poll.

POP3:  USER, PASS, STAT, TOP n 0 for every message, QUIT.
IMAP4: LOGIN, EXAMINE INBOX, FETCH n RFC822.HEADER for every message (with --unread-only first
       FETCH n FLAGS, and the header only for a message without \\Seen), LOGOUT.

With --tls the connection is TLS from the first byte (poplib.POP3_SSL, imaplib.IMAP4_SSL), the
server's certificate verified against --cafile (else the default trust store, which honours
SSL_CERT_FILE) and its name against the address, as Postlet's Security=2 does.

Each poll is timed from just before the connect to just after the close, in wall time and in this
process's CPU time. The script prints two lines, "wall" and "cpu" followed by the seconds of every
poll, and fails when a poll did not see the number of messages given by --expect or fetched an
empty header. --session-only leaves out the per-message commands: what is left is the cost of a
connection, a login and a logout, the part of a poll that does not grow with the mailbox.

  net_client.py --protocol pop3 --port P --user U --password W --polls 20 --expect 100
  net_client.py --protocol imap4 --tls --cafile CA.PEM --port P ...
"""
import argparse
import imaplib
import poplib
import re
import ssl
import sys
import time


def poll_pop3(port, user, password, unread_only, session_only, context):
    # UnreadOnly changes nothing on the wire for POP3: the "Status:" line is judged in the header.
    del unread_only
    start = time.perf_counter()
    if context is None:
        server = poplib.POP3("127.0.0.1", port)
    else:
        server = poplib.POP3_SSL("127.0.0.1", port, context=context)
    server.user(user)
    server.pass_(password)
    count, _ = server.stat()
    fetched = 0
    for n in range(1, 0 if session_only else count + 1):
        _, lines, _ = server.top(n, 0)
        if not lines:
            raise SystemExit(f"net_client: POP3 TOP {n} 0 gave an empty header")
        fetched += 1
    server.quit()
    return time.perf_counter() - start, count, fetched


class GreetingCapabilities:
    """imaplib's client without its CAPABILITY command after the greeting, which Postlet does not
    send: the capabilities are read from the greeting's response code (Dovecot puts them there)."""

    def _get_capabilities(self):
        match = re.search(rb"\[CAPABILITY ([^]]*)\]", self.welcome or b"")
        words = match.group(1).decode("ascii").upper() if match else "IMAP4REV1"
        self.capabilities = tuple(words.split())


class GreetingImap4(GreetingCapabilities, imaplib.IMAP4):
    pass


class GreetingImap4Ssl(GreetingCapabilities, imaplib.IMAP4_SSL):
    pass


def poll_imap4(port, user, password, unread_only, session_only, context):
    start = time.perf_counter()
    if context is None:
        server = GreetingImap4("127.0.0.1", port)
    else:
        server = GreetingImap4Ssl("127.0.0.1", port, ssl_context=context)
    server.login(user, password)
    status, data = server.select("INBOX", readonly=True)  # EXAMINE
    if status != "OK":
        raise SystemExit(f"net_client: EXAMINE INBOX: {status} {data}")
    count = int(data[0])
    fetched = 0
    for n in range(1, 0 if session_only else count + 1):
        if unread_only:
            status, data = server.fetch(str(n), "FLAGS")
            if status != "OK":
                raise SystemExit(f"net_client: FETCH {n} FLAGS: {status} {data}")
            if any(isinstance(item, bytes) and b"\\Seen" in item for item in data):
                continue
        status, data = server.fetch(str(n), "RFC822.HEADER")
        if status != "OK" or not data or not isinstance(data[0], tuple) or not data[0][1]:
            raise SystemExit(f"net_client: FETCH {n} RFC822.HEADER: {status} {data!r:.200}")
        fetched += 1
    server.logout()  # LOGOUT, then the socket is shut down and closed
    return time.perf_counter() - start, count, fetched


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--protocol", choices=("pop3", "imap4"), required=True)
    parser.add_argument("--port", type=int, required=True)
    parser.add_argument("--user", required=True)
    parser.add_argument("--password", required=True)
    parser.add_argument("--polls", type=int, default=1)
    parser.add_argument("--expect", type=int, required=True, help="messages in the mailbox")
    parser.add_argument("--unread-only", action="store_true")
    parser.add_argument("--session-only", action="store_true")
    parser.add_argument("--tls", action="store_true", help="TLS from the first byte")
    parser.add_argument("--cafile", help="the authority that signed the server's certificate")
    args = parser.parse_args()
    context = None
    if args.tls:
        # The standard library's defaults: certificate and name verified, TLS 1.2 at least.
        context = ssl.create_default_context(cafile=args.cafile)
        context.minimum_version = ssl.TLSVersion.TLSv1_2

    poll = poll_pop3 if args.protocol == "pop3" else poll_imap4
    wall, cpu = [], []
    for _ in range(args.polls):
        cpu_start = time.process_time()
        took, count, fetched = poll(args.port, args.user, args.password, args.unread_only,
                                    args.session_only, context)
        cpu.append(time.process_time() - cpu_start)
        wanted = 0 if args.session_only else args.expect
        if count != args.expect or fetched != wanted:
            print(f"net_client: {args.protocol} saw {count} messages and fetched {fetched} "
                  f"headers, expected {args.expect} and {wanted}", file=sys.stderr)
            return 1
        wall.append(took)
    print("wall", " ".join(f"{s:.6f}" for s in wall))
    print("cpu", " ".join(f"{s:.6f}" for s in cpu))
    return 0


if __name__ == "__main__":
    sys.exit(main())
