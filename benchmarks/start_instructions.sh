#!/bin/sh
# The instructions a start executes, counted by callgrind, which gives the same figure run after run
# where a time would not: `Corvelle -QuorelDemoServices` offscreen with a fresh profile (its own home,
# settings, data, temporary and private runtime folders: a first launch that never meets another
# instance of the user), as bench_startup starts it. The program reports
# its first paint and ends a second later; two figures, in millions of instructions:
#
#   first paint   from the launch to the first-paint report (a dump taken as the report is made)
#   whole run     the whole process, the second after the first paint and the exit included
#
#   benchmarks/start_instructions.sh [<build folder>] [runs]   (default build/ci, 3 runs)
set -eu
build=${1:-$(dirname "$0")/../build/ci}
runs=${2:-3}
program=$(cd "$build/src" && pwd)/Corvelle
work=$(mktemp -d "${TMPDIR:-/tmp}/corvelle-instructions.XXXXXX")
trap 'rm -rf "$work"' EXIT
millions() { awk '{ printf "%.1f", $1 / 1e6 }'; }
run=1
while [ "$run" -le "$runs" ]; do
    home="$work/$run"
    mkdir -p "$home/config" "$home/data" "$home/cache" "$home/tmp" "$home/run"
    # A runtime folder others may enter is passed over for the shared one, where this start would hand
    # its launch to another instance of the user and end without painting.
    chmod 700 "$home/run"
    # The first dump is made on entering residentMegabytes(), which the first-paint report of
    # src/App/Startup.cpp calls first.
    (cd "$home" && env QT_QPA_PLATFORM=offscreen HOME="$home" XDG_CONFIG_HOME="$home/config" \
        XDG_DATA_HOME="$home/data" XDG_CACHE_HOME="$home/cache" XDG_RUNTIME_DIR="$home/run" \
        TMPDIR="$home/tmp" CORVELLE_MAIL_STORE="$home/no-store" CORVELLE_STARTUP_REPORT=0 \
        valgrind --tool=callgrind --dump-before='*residentMegabytes*' \
        --callgrind-out-file="$home/callgrind.out" "$program" -QuorelDemoServices \
        >"$home/stdout" 2>"$home/stderr")
    if ! grep -q '^first-paint' "$home/stdout"; then
        echo "run $run: Corvelle did not report its first paint" >&2
        exit 1
    fi
    paint=$(sed -n 's/^summary: //p' "$home/callgrind.out.1" | millions)
    whole=$(sed -n 's/.*Collected : //p' "$home/stderr" | millions)
    echo "run $run: first paint ${paint} M, whole run ${whole} M"
    run=$((run + 1))
done
