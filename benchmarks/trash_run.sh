#!/bin/sh
# The clean-up's trash run over one seeded store, as the service runs it (twenty ids per child process
# of the trash program), timed as a whole. Given the build folder of a tree (default build/ci), it uses
# that tree's corvelle-mail and corvelle-osascript and the program text of the tree it belongs to, so two
# trees can be compared side by side on one machine:
#
#   benchmarks/trash_run.sh [<tree> [<build folder>]] [count]
#
# The same run inside the application's service is bench_cleanup_trash.
set -eu
tree=${1:-$(dirname "$0")/..}
build=${2:-$tree/build/ci}
count=${3:-1573}
account="Atelier Lumeroc"
folder="Nettoyage"
store=$(mktemp -d)/store
trap 'rm -rf "$(dirname "$store")"' EXIT
"$build/src/corvelle-mail" --store "$store" seed --now 2025-12-06T10:00:00Z
"$build/src/corvelle-mail" --store "$store" seed --now 2025-12-06T10:00:00Z \
    --account "$account" --folder "$folder" --count "$count"
ids=$("$build/src/corvelle-mail" --store "$store" list "$account" "$folder" | cut -f1)
# The exact text, final line end included (the tool recognises a program by its text).
program=$(cat "$tree/resources/scripts/TrashBatch.applescript"; printf x)
program=${program%x}
export CORVELLE_MAIL_STORE="$store"
start=$(date +%s.%N)
deleted=0
set --
for id in $ids; do
    set -- "$@" "$id"
    if [ $# -eq 20 ]; then
        n=$("$build/src/corvelle-osascript" -e "$program" "$account" "$folder" "$@")
        deleted=$((deleted + n))
        set --
    fi
done
if [ $# -gt 0 ]; then
    n=$("$build/src/corvelle-osascript" -e "$program" "$account" "$folder" "$@")
    deleted=$((deleted + n))
fi
end=$(date +%s.%N)
echo "trashed $deleted of $(echo "$ids" | wc -l) in $(echo "$end - $start" | bc) s"
