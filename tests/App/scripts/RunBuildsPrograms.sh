#!/usr/bin/env bash
# scripts/run builds what it starts and nothing else: its `cmake --build` names the application, the
# stand-in programs and the Mail extension as targets, and every name is a target of the real build.
# A stand-in `cmake` on PATH records the calls instead of building.
set -euo pipefail
source_dir="$1"
build_dir="$2"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/bin"
cat >"$work/bin/cmake" <<'FAKE'
#!/usr/bin/env bash
printf '%s\n' "$*" >>"$CALLS"
FAKE
chmod +x "$work/bin/cmake"

export CALLS="$work/calls"
# The fake build leaves no application behind, so the script stops before starting anything.
if PATH="$work/bin:$PATH" CORVELLE_PRESET=probe "$source_dir/scripts/run" >"$work/out" 2>&1; then
  echo "scripts/run went on without an application" >&2
  exit 1
fi

builds=$(grep -- '--build' "$CALLS" || true)
if [ "$(printf '%s\n' "$builds" | grep -c .)" -ne 1 ]; then
  echo "expected one build call, got:" >&2
  cat "$CALLS" >&2
  exit 1
fi
targets=$(printf '%s\n' "$builds" | sed -n 's/.*--target //p' | tr ' ' '\n' | { grep . || true; } | sort | tr '\n' ' ')
expected="Corvelle CorvelleExtension corvelle-mail corvelle-osascript "
if [ "$targets" != "$expected" ]; then
  echo "scripts/run builds '$builds'; expected the targets $expected" >&2
  exit 1
fi

# Each named target exists in the configured build (a renamed target would fail the real run).
for t in $targets; do
  if ! grep -q "^build $t: phony" "$build_dir/build.ninja"; then
    echo "scripts/run names '$t', which the build does not know" >&2
    exit 1
  fi
done
echo "scripts/run builds: $targets"
