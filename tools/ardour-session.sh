#!/usr/bin/env bash
# Runs the Zerno VST3 in Debian's Ardour 7, headless, through its Lua session tool: a session
# with the plug-in on an audio track is made, rolled with a sine wave, saved, loaded again,
# rolled again and saved again; the plug-in's state must be in the first saved session and
# come back unchanged from the second. Ardour and the plug-in run under a HOME of their own,
# so neither reads nor writes the user's settings. Not run by CI (apt-get install ardour
# first; ctest runs it when configured with -DZERNO_TEST_IN_ARDOUR=ON).
#
#   tools/ardour-session.sh [work folder (default: a new temporary one)]
#   ZERNO_BUNDLE=path/to/Zerno.vst3 (default: ~/.vst3/Zerno.vst3)
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
script="$root/tools/ardour/zerno-session.lua"
bundle="${ZERNO_BUNDLE:-$HOME/.vst3/Zerno.vst3}"
work="${1:-$(mktemp -d /tmp/zerno-ardour-XXXXXX)}"
mkdir -p "$work"
name=zerno-check

command -v ardour7-lua >/dev/null || { echo "ardour7-lua not found: apt-get install ardour" >&2; exit 2; }
[ -d "$bundle" ] || { echo "no bundle at $bundle: build the plug-in first" >&2; exit 2; }

# Ardour finds VST3 bundles in ~/.vst3 of the HOME it runs under.
export HOME="$work/home"
mkdir -p "$HOME/.vst3"
ln -sfn "$(cd "$bundle" && pwd)" "$HOME/.vst3/Zerno.vst3"

# The Lua tool reads Ardour's plug-in cache only: Ardour's own scanner indexes the bundle.
echo "== scan"
LD_LIBRARY_PATH=/usr/lib/ardour7 /usr/lib/ardour7/ardour-vst3-scanner --force "$HOME/.vst3/Zerno.vst3" >"$work/scan.log" 2>&1 \
    || { echo "the scanner refused the bundle: see $work/scan.log"; exit 1; }

session="$work/$name/$name.ardour"

# The VST3 state travels as a base64 chunk inside the plug-in's processor node.
zernoChunk() {
    tr -d '\n' <"$1" | grep -o '<Processor[^>]*name="Zerno"[^>]*>.*</Processor>' | grep -o '<chunk>[^<]*</chunk>' | head -1 || true
}

status=0
for mode in create reload; do
    echo "== $mode"
    if ! timeout 180 ardour7-lua "$script" "$work/$name" "$name" "$mode" >"$work/$mode.log" 2>&1; then
        status=1
    fi
    grep -E '^(PLUGIN|LEVEL|SAVED|FAIL)' "$work/$mode.log" || true
    [ -f "$session" ] && cp "$session" "$work/$mode.ardour"
done

created="$(zernoChunk "$work/create.ardour" 2>/dev/null)"
reloaded="$(zernoChunk "$work/reload.ardour" 2>/dev/null)"
if [ -z "$created" ]; then
    echo "STATE: no chunk in the created session"
    status=1
elif [ "$created" != "$reloaded" ]; then
    echo "STATE: the reloaded session saved another state (${#created} and ${#reloaded} characters)"
    status=1
else
    echo "STATE: ${#created} characters, the same after the reload"
fi

echo "logs: $work/create.log $work/reload.log"
exit "$status"
