#!/usr/bin/env bash
# A throw-away PostgreSQL 15 cluster for the tests, listening on 127.0.0.1 only.
#
#   postgres.sh start   create the cluster (first time) and start it; waits until it accepts
#                       connections; a running cluster is reused
#   postgres.sh stop    stop the cluster and remove its folder
#   postgres.sh env     print the variables the tests read
#
# Port: RUVO_PG_PORT (default 54329).  The cluster lives in /tmp/ruvo-pg-PORT.  Run as root it
# belongs to the system user "postgres"; run as anyone else it belongs to that user.  Either
# way the database superuser is "postgres", trusted from 127.0.0.1; every other role logs in
# with its password (scram-sha-256).
set -euo pipefail

PORT="${RUVO_PG_PORT:-54329}"
PGBIN="${RUVO_PG_BIN:-/usr/lib/postgresql/15/bin}"
DIR="/tmp/ruvo-pg-$PORT"
DATA="$DIR/data"
LOG="$DIR/server.log"

die() { echo "postgres.sh: $*" >&2; exit 1; }

# Runs a command as the owner of the cluster.
as_owner() {
    if [ "$(id -u)" -eq 0 ]; then
        runuser -u postgres -- "$@"
    else
        "$@"
    fi
}

running() {
    [ -f "$DATA/PG_VERSION" ] && as_owner "$PGBIN/pg_ctl" -D "$DATA" status >/dev/null 2>&1
}

wait_ready() {
    local i
    for i in $(seq 1 120); do
        if "$PGBIN/pg_isready" -q -h 127.0.0.1 -p "$PORT" -U postgres; then
            return 0
        fi
        sleep 0.5
    done
    [ -f "$LOG" ] && tail -n 30 "$LOG" >&2
    die "the server on 127.0.0.1:$PORT does not accept connections"
}

create_cluster() {
    rm -rf "$DIR"
    mkdir -p "$DIR"
    chmod 700 "$DIR"
    if [ "$(id -u)" -eq 0 ]; then
        id postgres >/dev/null 2>&1 || die "there is no system user 'postgres' (is postgresql-15 installed?)"
        chown postgres:postgres "$DIR"
    fi
    as_owner "$PGBIN/initdb" -D "$DATA" -U postgres -E UTF8 --no-locale \
        --auth-local=trust --auth-host=scram-sha-256 >"$DIR/initdb.log" 2>&1 \
        || { cat "$DIR/initdb.log" >&2; die "initdb failed"; }

    as_owner tee -a "$DATA/postgresql.conf" >/dev/null <<EOF

# Test cluster: local only, and speed before durability.
listen_addresses = '127.0.0.1'
port = $PORT
unix_socket_directories = '$DIR'
password_encryption = scram-sha-256
fsync = off
synchronous_commit = off
full_page_writes = off
EOF
    as_owner tee "$DATA/pg_hba.conf" >/dev/null <<EOF
# TYPE  DATABASE  USER      ADDRESS        METHOD
local   all       all                      trust
host    all       postgres  127.0.0.1/32   trust
host    all       all       127.0.0.1/32   scram-sha-256
EOF
}

start() {
    [ -x "$PGBIN/pg_ctl" ] || die "$PGBIN/pg_ctl not found (is postgresql-15 installed?)"
    # Two starts at once must not both create the cluster.
    exec 9>"/tmp/ruvo-pg-$PORT.lock"
    flock 9
    if running; then
        wait_ready
        echo "PostgreSQL already running on 127.0.0.1:$PORT ($DATA)"
        return 0
    fi
    [ -f "$DATA/PG_VERSION" ] || create_cluster
    # The server must not inherit the lock.
    as_owner "$PGBIN/pg_ctl" -D "$DATA" -l "$LOG" -w -t 60 start >/dev/null 9>&- \
        || { [ -f "$LOG" ] && tail -n 30 "$LOG" >&2; die "the server did not start"; }
    wait_ready
    echo "PostgreSQL running on 127.0.0.1:$PORT ($DATA)"
}

stop() {
    if running; then
        as_owner "$PGBIN/pg_ctl" -D "$DATA" -m fast -w -t 60 stop >/dev/null
    fi
    rm -rf "$DIR"
    rm -f "/tmp/ruvo-pg-$PORT.lock"
    echo "PostgreSQL on port $PORT stopped and removed"
}

# Commands run as "postgres" must not start in a folder that user cannot read.
cd /

case "${1:-}" in
    start) start ;;
    stop) stop ;;
    env) echo "export RUVO_PG_HOST=127.0.0.1 RUVO_PG_PORT=$PORT RUVO_PG_SUPERUSER=postgres" ;;
    *) echo "usage: $0 start|stop|env" >&2; exit 2 ;;
esac
