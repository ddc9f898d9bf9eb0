#!/usr/bin/python3
"""A small FTP server for the link tests, on 127.0.0.1 only.

    ftpserver.py --root DIR --log FILE [--port N] [--user NAME:PASSWORD ...]
                 [--throttle BYTES_PER_SECOND] [--drop-after BYTES] [--retr-answer REPLY]
                 [--stall stor|data:BYTES|reply] [--hold BYTES:FILE]
                 [--drop-stor N:BYTES] [--refuse-login N]

Prints "PORT <n>" on its first line once it listens (--port 0 picks a free one).
Only the users given may log in; any other login is refused at once. The log
gets one line per event:
    LOGIN <user> | REFUSED <user> | CMD <COMMAND> [<argument>] (PASS masked)
    RECEIVED <name> <bytes, -1 when the file is gone> | SENT <name> | INCOMPLETE-RECEIVED <name> | INCOMPLETE-SENT <name>
--throttle slows every data transfer; --drop-after cuts every download after that
many bytes by dropping the whole connection; --retr-answer answers every download
with that reply (e.g. "451 Requested action aborted.") and sends nothing.
--stall makes every upload's session go silent, its connections left open (no
reply, no more data read, later commands logged as "IGNORED <COMMAND>" and not
answered): "stor" at the STOR command,
"data:BYTES" after that many bytes of the file, "reply" once the whole file is
there, in place of the final reply. The log gets "STALLED stor", "STALLED data
<bytes read>" or "STALLED reply".
--hold stops reading an upload once BYTES have arrived, while FILE does not exist
(logged "HELD <bytes read>"); once FILE is there it reads on as usual. An upload
that is shorter, or starts once FILE is there, goes through unheld.
--drop-stor cuts the Nth upload of the server's life: its file is cut to BYTES and
the whole session dropped (logged "DROPPED stor <name>").
--refuse-login refuses the Nth login of the server's life and every later one,
whatever their passwords.
"""
import argparse
import os
import socket
import sys

from pyftpdlib.authorizers import AuthenticationFailed, DummyAuthorizer
from pyftpdlib.handlers import FTPHandler, DTPHandler, PassiveDTP, ThrottledDTPHandler
from pyftpdlib.servers import FTPServer

try:
    from pyftpdlib.log import config_logging
except ImportError:  # older pyftpdlib
    config_logging = None


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--root", required=True)
    parser.add_argument("--log", required=True)
    parser.add_argument("--port", type=int, default=0)
    parser.add_argument("--user", action="append", default=[])
    parser.add_argument("--throttle", type=int, default=0)
    parser.add_argument("--drop-after", type=int, default=0)
    parser.add_argument("--retr-answer", default="")
    parser.add_argument("--stall", default="")
    parser.add_argument("--hold", default="")
    parser.add_argument("--drop-stor", default="")
    parser.add_argument("--refuse-login", type=int, default=0)
    args = parser.parse_args()

    log = open(args.log, "a", buffering=1, encoding="latin-1")

    def note(text):
        log.write(text + "\n")

    class Authorizer(DummyAuthorizer):
        logins = 0

        def validate_authentication(self, username, password, handler):
            Authorizer.logins += 1
            if 0 < args.refuse_login <= Authorizer.logins:
                raise AuthenticationFailed("refused for the test")
            return super().validate_authentication(username, password, handler)

    authorizer = Authorizer()
    for entry in args.user:
        name, _, password = entry.partition(":")
        authorizer.add_user(name, password, args.root, perm="elradfmwMT")

    dtp = DTPHandler
    if args.throttle > 0:
        class Throttled(ThrottledDTPHandler):
            read_limit = args.throttle
            write_limit = args.throttle
        dtp = Throttled

    stall_stage, _, stall_bytes = args.stall.partition(":")
    stall_bytes = int(stall_bytes or 0)

    if stall_stage == "data":
        class Stalling(dtp):
            """Stops reading the upload after stall_bytes bytes; the session goes silent."""

            def handle_read(self):
                super().handle_read()
                if self.receive and self.tot_bytes_received >= stall_bytes and not self.cmd_channel.silent:
                    self.cmd_channel.go_silent("data %d" % self.tot_bytes_received)
                    self.del_channel()

            handle_read_event = handle_read
        dtp = Stalling

        class SmallWindow(PassiveDTP):
            """A data port whose connections take a small window, so the sender cannot
            park the rest of the file in the socket buffers and finish as if the server
            had read it."""

            def __init__(self, cmd_channel, extmode=False):
                super().__init__(cmd_channel, extmode)
                self.socket.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, 16384)
        passive = SmallWindow
    else:
        passive = PassiveDTP

    hold_bytes, _, hold_file = args.hold.partition(":")
    hold_bytes = int(hold_bytes or 0)
    if hold_bytes > 0:
        class Holding(dtp):
            """Stops reading the upload after hold_bytes bytes until hold_file exists."""
            holding = False

            def handle_read(self):
                super().handle_read()
                if (self.receive and not self.holding and self.tot_bytes_received >= hold_bytes
                        and not os.path.exists(hold_file)):
                    self.holding = True
                    note("HELD %d" % self.tot_bytes_received)
                    if hasattr(self, "_cancel_throttler"):
                        self._cancel_throttler()
                    self.del_channel()
                    self.ioloop.call_later(0.02, self.check_release, _errback=self.handle_error)

            handle_read_event = handle_read

            def check_release(self):
                if self._closed:
                    return
                if os.path.exists(hold_file):
                    self.add_channel(events=self.ioloop.READ)
                else:
                    self.ioloop.call_later(0.02, self.check_release, _errback=self.handle_error)
        dtp = Holding

    drop_stor, _, drop_stor_bytes = args.drop_stor.partition(":")
    drop_stor = int(drop_stor or 0)
    drop_stor_bytes = int(drop_stor_bytes or 0)
    stors = [0]
    if drop_stor > 0:
        class Dropping(dtp):
            """Cuts the chosen upload's file to drop_stor_bytes and drops the session."""

            def handle_read(self):
                super().handle_read()
                handler = self.cmd_channel
                if (self.receive and getattr(handler, "dropping", False)
                        and self.tot_bytes_received >= drop_stor_bytes):
                    handler.dropping = False
                    self.file_obj.flush()
                    self.file_obj.truncate(drop_stor_bytes)
                    note("DROPPED stor %s" % os.path.basename(self.file_obj.name))
                    handler.close()

            handle_read_event = handle_read
        dtp = Dropping

    drop_after = args.drop_after

    class CutFile:
        """A file that ends the whole session after drop_after bytes."""

        def __init__(self, handler, fd):
            self.handler, self.fd, self.left = handler, fd, drop_after
            self.name = fd.name
            self.closed = False

        def read(self, size=-1):
            if self.left <= 0:
                self.handler.close()
                return b""
            data = self.fd.read(min(size if size > 0 else self.left, self.left))
            self.left -= len(data)
            return data

        def seek(self, *a):
            return self.fd.seek(*a)

        def tell(self):
            return self.fd.tell()

        def close(self):
            self.closed = True
            self.fd.close()

        def fileno(self):
            raise OSError("no sendfile")

    class Handler(FTPHandler):
        authorizer_ = authorizer
        auth_failed_timeout = 0
        use_sendfile = False
        dtp_handler = dtp
        passive_dtp = passive
        silent = False
        last_command = ""

        def go_silent(self, stage):
            note("STALLED %s" % stage)
            self.silent = True

        def respond(self, resp, logfun=None):
            if self.silent:
                return
            if stall_stage == "reply" and resp.startswith("226") and self.last_command == "STOR":
                self.go_silent("reply")
                return
            super().respond(resp)

        def pre_process_command(self, line, cmd, arg):
            shown = "****" if cmd == "PASS" else arg
            note("%s %s%s" % ("IGNORED" if self.silent else "CMD", cmd, " " + shown if shown else ""))
            if self.silent:
                return None
            self.last_command = cmd
            if cmd == "STOR":
                stors[0] += 1
                self.dropping = stors[0] == drop_stor
            if cmd == "STOR" and stall_stage == "stor":
                self.go_silent("stor")
                return None
            return super().pre_process_command(line, cmd, arg)

        def on_login(self, username):
            note("LOGIN %s" % username)

        def on_login_failed(self, username, password):
            note("REFUSED %s" % username)

        def on_file_sent(self, file):
            note("SENT %s" % os.path.basename(file))

        def on_file_received(self, file):
            # The file may be gone already (deleted while its upload went on).
            size = os.path.getsize(file) if os.path.exists(file) else -1
            note("RECEIVED %s %d" % (os.path.basename(file), size))

        def on_incomplete_file_sent(self, file):
            note("INCOMPLETE-SENT %s" % os.path.basename(file))

        def on_incomplete_file_received(self, file):
            note("INCOMPLETE-RECEIVED %s" % os.path.basename(file))

        def ftp_RETR(self, file):
            if args.retr_answer:
                self.respond(args.retr_answer)
                return
            if not drop_after:
                return super().ftp_RETR(file)
            handler = self
            fs = self.fs
            real_open = fs.open

            def cut_open(filename, mode):
                return CutFile(handler, real_open(filename, mode))

            fs.open = cut_open
            try:
                return super().ftp_RETR(file)
            finally:
                fs.open = real_open

    Handler.authorizer = authorizer
    if config_logging:
        config_logging(level=40)
    server = FTPServer(("127.0.0.1", args.port), Handler)
    print("PORT %d" % server.address[1], flush=True)
    try:
        server.serve_forever(handle_exit=True)
    finally:
        server.close_all()


if __name__ == "__main__":
    sys.exit(main())
