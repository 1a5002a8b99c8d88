#!/usr/bin/env bash
# Runs the installed Zerno VST3 (~/.vst3/Zerno.vst3) in Debian's Ardour 7, headless, through
# its Lua session tool: a session with the plug-in on an audio track is made, rolled with a
# sine wave, saved, loaded again and rolled again; the plug-in's state must be in the saved
# session. Not run by CI (apt-get install ardour first).
#
#   tools/ardour-session.sh [work folder (default: a new temporary one)]
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
script="$root/tools/ardour/zerno-session.lua"
work="${1:-$(mktemp -d /tmp/zerno-ardour-XXXXXX)}"
mkdir -p "$work"
name=zerno-check

command -v ardour7-lua >/dev/null || { echo "ardour7-lua not found: apt-get install ardour" >&2; exit 2; }
[ -d "$HOME/.vst3/Zerno.vst3" ] || { echo "no ~/.vst3/Zerno.vst3: build and install the plug-in first" >&2; exit 2; }

# The Lua tool reads Ardour's plug-in cache only: Ardour's own scanner indexes the bundle.
echo "== scan"
LD_LIBRARY_PATH=/usr/lib/ardour7 /usr/lib/ardour7/ardour-vst3-scanner --force "$HOME/.vst3/Zerno.vst3" >"$work/scan.log" 2>&1 \
    || { echo "the scanner refused the bundle: see $work/scan.log"; exit 1; }

status=0
for mode in create reload; do
    echo "== $mode"
    if ! timeout 180 ardour7-lua "$script" "$work/$name" "$name" "$mode" >"$work/$mode.log" 2>&1; then
        status=1
    fi
    grep -E '^(PLUGIN|LEVEL|SAVED|FAIL)' "$work/$mode.log" || true
done

session="$work/$name/$name.ardour"
if [ -f "$session" ] && grep -q 'Zerno' "$session"; then
    # The VST3 state travels as a base64 chunk inside the plug-in's processor node.
    chunk="$(tr -d '\n' <"$session" | grep -o '<Processor[^>]*name="Zerno"[^>]*>.*</Processor>' | grep -o '<chunk>[^<]*</chunk>\|<Chunk>[^<]*</Chunk>' | head -1 || true)"
    if [ -n "$chunk" ]; then
        echo "STATE found in $session: ${#chunk} characters"
    else
        echo "STATE: no chunk found in $session"
        status=1
    fi
else
    echo "no saved session with Zerno at $session"
    status=1
fi

echo "logs: $work/create.log $work/reload.log"
exit "$status"
