#!/bin/sh
# Runs a command inside a private D-Bus session with its own gnome-keyring-daemon, unlocked, whose
# files live in a temporary home; the user's keyring is never reached. The command sees
# CORVELLE_PRIVATE_KEYRING=1. Without dbus-run-session or gnome-keyring-daemon it runs with no
# session bus at all, so a keyring test skips with a message instead of passing silently.
# With CORVELLE_KEYRING_MODE=silent no keyring daemon starts: the command sees
# CORVELLE_SILENT_SECRET_SERVICE=1 and takes the Secret Service's name itself, to never answer.
# With CORVELLE_KEYRING_MODE=bare the session is a new account's on a bare desktop: no keyring yet, and
# the daemon started by the bus on the first call; the command sees CORVELLE_BARE_KEYRING=1, and
# CORVELLE_KEYRING_LOG names the file where the bus and the daemon it started write (shown after the
# command's own output), so that a test can tell what the daemon said.
set -u

if [ "$#" -eq 0 ]; then
    echo "usage: $0 <command> [args...]" >&2
    exit 2
fi

unset DBUS_SESSION_BUS_ADDRESS DISPLAY WAYLAND_DISPLAY GNOME_KEYRING_CONTROL

if ! command -v dbus-run-session >/dev/null 2>&1 || ! command -v gnome-keyring-daemon >/dev/null 2>&1; then
    echo "with-private-keyring: dbus-run-session or gnome-keyring-daemon is missing; no Secret Service" >&2
    CORVELLE_PRIVATE_KEYRING=1 DBUS_SESSION_BUS_ADDRESS=disabled: "$@"
    exit $?
fi

tmp=$(mktemp -d "${TMPDIR:-/tmp}/corvelle-keyring.XXXXXX") || exit 1
log=
trap '[ -n "$log" ] && cat "$log" >&2; rm -rf "$tmp"' EXIT
trap 'exit 143' TERM
trap 'exit 130' INT
mkdir -p "$tmp/home" "$tmp/data" "$tmp/config" "$tmp/cache" "$tmp/run"
chmod 700 "$tmp/run"
# Everything the daemon writes goes below the temporary folder (also when running as root in CI).
export HOME="$tmp/home" XDG_DATA_HOME="$tmp/data" XDG_CONFIG_HOME="$tmp/config" XDG_CACHE_HOME="$tmp/cache" \
    XDG_RUNTIME_DIR="$tmp/run"
session='
    # The command writes to the stderr this script was given; the bus keeps the one it started with.
    exec 2>&3 3>&-
    if [ "${CORVELLE_KEYRING_MODE:-}" = silent ]; then
        CORVELLE_SILENT_SECRET_SERVICE=1 exec "$@"
    fi
    if [ "${CORVELLE_KEYRING_MODE:-}" = bare ]; then
        CORVELLE_BARE_KEYRING=1 exec "$@"
    fi
    # The daemon forks and stays on this bus; it quits when the bus goes away. Its output goes to a
    # file so that it never holds the test runner'\''s pipes open.
    printf %s corvelle-private-keyring |
        gnome-keyring-daemon --unlock --components=secrets >"$XDG_RUNTIME_DIR/keyring.env" 2>"$XDG_RUNTIME_DIR/keyring.log" ||
        echo "with-private-keyring: gnome-keyring-daemon did not start" >&2
    CORVELLE_PRIVATE_KEYRING=1 "$@"
'
if [ "${CORVELLE_KEYRING_MODE:-}" = bare ]; then
    log="$tmp/keyring.log"
    CORVELLE_KEYRING_LOG="$log" dbus-run-session -- sh -c "$session" with-private-keyring "$@" 3>&2 2>"$log"
    exit $?
fi
dbus-run-session -- sh -c "$session" with-private-keyring "$@" 3>&2
exit $?
