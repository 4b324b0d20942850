#!/usr/bin/env bash
# FTP servers for the attachment tests (pyftpdlib), listening on 127.0.0.1 only: a plain
# one and one that requires explicit TLS (AUTH TLS), each serving its own folder.
#
#   ftp.sh start   start both servers (a running pair is reused); waits until they answer
#   ftp.sh stop    stop them and remove their folders
#   ftp.sh env     print the variables the tests read
#
# Ports: RUVO_FTP_PORT (default 54339) for plain FTP, RUVO_FTP_TLS_PORT (default the plain
# port + 1) for FTPS.  Folders under RUVO_FTP_DIR (default /tmp/ruvo-ftp-PORT).
set -euo pipefail

PORT="${RUVO_FTP_PORT:-54339}"
TLS_PORT="${RUVO_FTP_TLS_PORT:-$((PORT + 1))}"
DIR="${RUVO_FTP_DIR:-/tmp/ruvo-ftp-$PORT}"
USER_NAME=ruvo
PASSWORD="ruvo'ftp"
PY=/usr/bin/python3
HERE="$(cd "$(dirname "$0")" && pwd)"

die() { echo "ftp.sh: $*" >&2; exit 1; }

alive() { [ -f "$1" ] && kill -0 "$(cat "$1")" 2>/dev/null; }

wait_port() {
    local i
    for i in $(seq 1 60); do
        if "$PY" - "$1" <<'PYEOF' 2>/dev/null; then return 0; fi
import socket, sys
s = socket.create_connection(("127.0.0.1", int(sys.argv[1])), timeout=1)
s.recv(100)
PYEOF
        sleep 0.25
    done
    return 1
}

make_cert() {
    # A self-signed certificate for 127.0.0.1; the tests trust exactly this one.
    openssl req -x509 -newkey rsa:2048 -nodes -days 30 -subj "/CN=127.0.0.1" \
        -addext "subjectAltName=IP:127.0.0.1" \
        -keyout "$DIR/key.pem" -out "$DIR/cert.pem" >/dev/null 2>&1 || die "openssl could not make a certificate"
}

start() {
    "$PY" -c "import pyftpdlib, OpenSSL" 2>/dev/null || die "python3-pyftpdlib and python3-openssl are needed"
    mkdir -p "$DIR/plain" "$DIR/tls"
    exec 9>"$DIR/.lock"
    flock 9
    [ -f "$DIR/cert.pem" ] || make_cert
    if ! alive "$DIR/plain.pid"; then
        "$PY" "$HERE/ftp_server.py" --port "$PORT" --root "$DIR/plain" --user "$USER_NAME" \
            --password "$PASSWORD" >"$DIR/plain.log" 2>&1 9>&- &
        echo $! >"$DIR/plain.pid"
    fi
    if ! alive "$DIR/tls.pid"; then
        "$PY" "$HERE/ftp_server.py" --port "$TLS_PORT" --root "$DIR/tls" --user "$USER_NAME" \
            --password "$PASSWORD" --tls "$DIR/cert.pem" "$DIR/key.pem" >"$DIR/tls.log" 2>&1 9>&- &
        echo $! >"$DIR/tls.pid"
    fi
    wait_port "$PORT" || { cat "$DIR/plain.log" >&2; die "the FTP server on port $PORT does not answer"; }
    wait_port "$TLS_PORT" || { cat "$DIR/tls.log" >&2; die "the FTPS server on port $TLS_PORT does not answer"; }
    echo "FTP running on 127.0.0.1:$PORT, FTPS on 127.0.0.1:$TLS_PORT ($DIR)"
}

stop() {
    local f
    for f in "$DIR/plain.pid" "$DIR/tls.pid"; do
        if alive "$f"; then
            kill "$(cat "$f")" 2>/dev/null || true
        fi
    done
    rm -rf "$DIR"
    echo "FTP servers on ports $PORT and $TLS_PORT stopped and removed"
}

case "${1:-}" in
    start) start ;;
    stop) stop ;;
    env)
        printf 'export RUVO_FTP_HOST=127.0.0.1 RUVO_FTP_PORT=%s RUVO_FTP_TLS_PORT=%s RUVO_FTP_USER=%s ' \
            "$PORT" "$TLS_PORT" "$USER_NAME"
        printf "RUVO_FTP_PASSWORD=%q RUVO_FTP_ROOT=%s RUVO_FTP_TLS_ROOT=%s RUVO_FTP_CAFILE=%s\n" \
            "$PASSWORD" "$DIR/plain" "$DIR/tls" "$DIR/cert.pem"
        ;;
    *) echo "usage: $0 start|stop|env" >&2; exit 2 ;;
esac
