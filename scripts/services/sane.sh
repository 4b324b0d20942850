#!/usr/bin/env bash
# The SANE test scanner for the scanning tests: a SANE configuration folder that enables
# only the "test" backend, with its settings (without test.conf the default resolution is
# near zero and pages come out 1x1 pixel).
#
#   sane.sh start   write the folder (again)
#   sane.sh stop    remove it
#   sane.sh env     print the variables the tests read
#
# Folder: RUVO_SANE_DIR (default /tmp/ruvo-sane-<RUVO_FTP_PORT, or "default">, so that
# copies of the test run side by side).
set -euo pipefail

DIR="${RUVO_SANE_DIR:-/tmp/ruvo-sane-${RUVO_FTP_PORT:-default}}"

start() {
    [ -f /etc/sane.d/test.conf ] || { echo "sane.sh: /etc/sane.d/test.conf missing (install sane-utils / libsane1)" >&2; exit 1; }
    mkdir -p "$DIR"
    echo test >"$DIR/dll.conf"
    # Two devices; colour pages of a known pattern at 100 dpi.
    sed -e 's/^mode .*/mode Color/' -e 's/^resolution .*/resolution 100.0/' \
        -e 's/^test-picture .*/test-picture "Color pattern"/' /etc/sane.d/test.conf >"$DIR/test.conf"
    echo "SANE test scanner configured in $DIR"
}

stop() {
    rm -rf "$DIR"
    echo "SANE configuration $DIR removed"
}

case "${1:-}" in
    start) start ;;
    stop) stop ;;
    env) echo "export SANE_CONFIG_DIR=$DIR" ;;
    *) echo "usage: $0 start|stop|env" >&2; exit 2 ;;
esac
