#!/usr/bin/python3
"""FTP server for the attachment tests: one user with full rights on one folder.

    ftp_server.py --port P --root DIR --user U --password W [--tls CERT KEY]

With --tls the server speaks explicit FTPS only (AUTH TLS, protected data channel);
a client that does not switch to TLS is refused.
"""
import argparse
import logging

from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import FTPHandler, TLS_DTPHandler, TLS_FTPHandler
from pyftpdlib.servers import FTPServer


class EarlyHandshakeDTPHandler(TLS_DTPHandler):
    """Data channel that lets the client start TLS before the transfer command.

    curl opens the protected data connection and shakes hands at once; the stock
    handler takes a readable channel without a pending transfer for a closed one.
    """

    def readable(self):
        if self._ssl_accepting:
            return True
        return super().readable()


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--port", type=int, required=True)
    p.add_argument("--root", required=True)
    p.add_argument("--user", required=True)
    p.add_argument("--password", required=True)
    p.add_argument("--tls", nargs=2, metavar=("CERT", "KEY"))
    a = p.parse_args()

    logging.basicConfig(level=logging.WARNING)
    auth = DummyAuthorizer()
    auth.add_user(a.user, a.password, a.root, perm="elradfmwMT")
    if a.tls:
        handler = TLS_FTPHandler
        handler.certfile = a.tls[0]
        handler.keyfile = a.tls[1]
        handler.tls_control_required = True
        handler.tls_data_required = True
        handler.dtp_handler = EarlyHandshakeDTPHandler
    else:
        handler = FTPHandler
    handler.authorizer = auth
    handler.banner = "ruvo test ftp"
    server = FTPServer(("127.0.0.1", a.port), handler)
    server.max_cons = 64
    server.serve_forever()


if __name__ == "__main__":
    main()
