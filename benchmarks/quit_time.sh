#!/bin/sh
# How long quitting takes, as the user quits: Corvelle on a plain X display (Xvfb, 1400 × 900, openbox),
# a private D-Bus session with its own keyring, Ctrl+Q pressed, timed from the key press to the end of
# the process. Three cases, each run `runs` times (default 5), with their minimum, median and maximum:
#
#   idle      the keys are in an unlocked keyring and were read at start; nothing is under way.
#   lookup    Settings › IA › OpenAI "Tester la connexion" against https://vendor.held.test/ while
#             the name server never answers (a private mount namespace gives the process a resolv.conf
#             naming a local server that swallows every query: root only, skipped otherwise); Ctrl+Q
#             one second after the click, the lookup still pending.
#   keystore  the Secret Service's name is held by an owner that never answers: the key reads of the
#             start are still under way at Ctrl+Q.
#
#   benchmarks/quit_time.sh [<build folder>] [runs]
#
# The settings sheet is driven by pointer positions on that screen size (the "IA" pane, its scroll,
# the OpenAI test button). Each run has its own home, settings, data and runtime folders.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
build=${1:-$here/../build/ci}
runs=${2:-5}
bin=$(cd "$build/src" && pwd)
work=$(mktemp -d "${TMPDIR:-/tmp}/corvelle-quit.XXXXXX")
trap 'kill $dns 2>/dev/null; rm -rf "$work"' EXIT
dns=

# Two helpers: one stores an API key in the keyring, one holds the Secret Service's name and never answers.
cat >"$work/storekey.c" <<'EOF'
#include <libsecret/secret.h>
int main(int argc, char** argv) {
  static const SecretSchema schema = {"com.lumeroc.Corvelle.GenericPassword", SECRET_SCHEMA_NONE,
    {{"service", SECRET_SCHEMA_ATTRIBUTE_STRING}, {"account", SECRET_SCHEMA_ATTRIBUTE_STRING}, {NULL, 0}}};
  GError* error = NULL;
  (void)argc;
  secret_password_store_sync(&schema, SECRET_COLLECTION_DEFAULT, "key", argv[2], NULL, &error,
      "service", "com.lumeroc.Corvelle.apikeys", "account", argv[1], NULL);
  return error ? 1 : 0;
}
EOF
cat >"$work/silent.c" <<'EOF'
#include <gio/gio.h>
static GDBusMessage* drop(GDBusConnection* c, GDBusMessage* m, gboolean incoming, gpointer d) {
  (void)c; (void)d;
  if (incoming && g_dbus_message_get_message_type(m) == G_DBUS_MESSAGE_TYPE_METHOD_CALL) {
    g_object_unref(m);
    return NULL;
  }
  return m;
}
int main(void) {
  GDBusConnection* c = g_bus_get_sync(G_BUS_TYPE_SESSION, NULL, NULL);
  g_dbus_connection_add_filter(c, drop, NULL, NULL);
  g_bus_own_name_on_connection(c, "org.freedesktop.secrets", G_BUS_NAME_OWNER_FLAGS_NONE, NULL, NULL, NULL, NULL);
  g_main_loop_run(g_main_loop_new(NULL, FALSE));
  return 0;
}
EOF
# shellcheck disable=SC2046
cc -o "$work/storekey" "$work/storekey.c" $(pkg-config --cflags --libs libsecret-1)
# shellcheck disable=SC2046
cc -o "$work/silent" "$work/silent.c" $(pkg-config --cflags --libs gio-2.0)

# A name server on a loopback address that reads every query and answers none.
echo "nameserver 127.0.0.153" >"$work/resolv.conf"
if [ "$(id -u)" -eq 0 ]; then
    python3 -c '
import socket
s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
s.bind(("127.0.0.153", 53))
while True:
    s.recvfrom(4096)
' &
    dns=$!
    sleep 0.3
    kill -0 $dns 2>/dev/null || dns=
fi

# The driver, run inside the display: prints "quit <seconds>" or what went wrong.
cat >"$work/drive.sh" <<'EOF'
#!/bin/sh
openbox >/dev/null 2>&1 &
sleep 0.5
"$BIN/Corvelle" >"$RUN/app.log" 2>&1 &
pid=$!
sleep 4
kill -0 $pid 2>/dev/null || { echo "failed: no window"; exit 0; }
if [ "$CASE" = lookup ]; then
    xdotool key ctrl+comma; sleep 1.2
    xdotool mousemove 303 265 click 1; sleep 1.2
    xdotool mousemove 800 600 click --repeat 5 5; sleep 0.8
    xdotool mousemove 942 558 click 1; sleep 1
fi
start=$(date +%s.%N)
xdotool key ctrl+q
i=0
while kill -0 $pid 2>/dev/null && [ $i -lt 3000 ]; do sleep 0.01; i=$((i + 1)); done
end=$(date +%s.%N)
if kill -0 $pid 2>/dev/null; then
    kill -9 $pid
    echo "failed: still running 30 s after Ctrl+Q"
    exit 0
fi
echo "quit $(echo "$end - $start" | bc)"
EOF
chmod +x "$work/drive.sh"

once() { # <case>
    run=$(mktemp -d "$work/run.XXXXXX")
    mkdir -p "$run/t" "$run/home" "$run/config/com.lumeroc.Corvelle" "$run/data" "$run/cache" "$run/run"
    chmod 700 "$run/run"
    base=
    [ "$1" = lookup ] && base=', "ai.baseURL.openai": "https://vendor.held.test/"'
    echo "{\"onboarding.completed.v1\": true$base}" >"$run/config/com.lumeroc.Corvelle/defaults.json"
    session='
        if [ "$CASE" = keystore ]; then
            "$WORK/silent" & sleep 0.3
        else
            printf %s corvelle | gnome-keyring-daemon --unlock --components=secrets >/dev/null 2>&1
            "$WORK/storekey" apikey.openai sk-quit-time && "$WORK/storekey" apikey.anthropic sk-ant-quit-time
        fi
        xvfb-run -a -s "-screen 0 1400x900x24" "$WORK/drive.sh"'
    inner="dbus-run-session -- sh -c '$session'"
    if [ "$1" = lookup ]; then
        inner="mount --bind '$work/resolv.conf' /etc/resolv.conf && $inner"
        set -- unshare -m sh -c "$inner"
    else
        set -- sh -c "$inner"
    fi
    TMPDIR="$run/t" HOME="$run/home" XDG_CONFIG_HOME="$run/config" XDG_DATA_HOME="$run/data" \
    XDG_CACHE_HOME="$run/cache" XDG_RUNTIME_DIR="$run/run" CORVELLE_MAIL_STORE="$run/store" \
    BIN="$bin" RUN="$run" WORK="$work" CASE="$case" "$@" 2>/dev/null | grep -E '^(quit|failed)'
}

for case in idle lookup keystore; do
    if [ "$case" = lookup ] && [ -z "$dns" ]; then
        echo "$case: skipped (needs root for a private resolv.conf)"
        continue
    fi
    : >"$work/times"
    n=0
    while [ $n -lt "$runs" ]; do
        line=$(once "$case")
        case $line in
        quit*) echo "${line#quit }" >>"$work/times" ;;
        *) echo "$case: ${line:-failed: no answer}" ;;
        esac
        n=$((n + 1))
    done
    sort -n "$work/times" | awk -v name="$case" '{ t[NR] = $1 }
        END { if (NR) printf "%s: %d runs, min %.3f s, median %.3f s, max %.3f s\n", name, NR, t[1], t[int((NR + 1) / 2)], t[NR] }'
done
