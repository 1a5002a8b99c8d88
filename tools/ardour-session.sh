#!/usr/bin/env bash
# Runs the Zerno VST3 in Debian's Ardour 7, headless, through its Lua session tool: a session
# with the plug-in on an audio track is made, rolled with a sine wave, saved, loaded again,
# rolled again and saved again; the plug-in's state must be in the first saved session and
# come back unchanged from the second. Ardour and the plug-in run under a HOME of their own,
# so neither reads nor writes the user's settings. Not run by CI (apt-get install ardour
# first; ctest runs it when configured with -DZERNO_TEST_IN_ARDOUR=ON).
#
#   tools/ardour-session.sh [--pre-roll] [work folder (default: a new temporary one)]
#   ZERNO_BUNDLE=path/to/Zerno.vst3 (default: ~/.vst3/Zerno.vst3)
#
# --pre-roll instead rolls a session where Ardour compensates latency elsewhere, so it plays
# Zerno's track from a pre-roll, and logs under gdb what Ardour hands the plug-in with each
# block: its song sample, its quarters (Ardour rounds them to 1/1920) and where the
# framework's VST3 client lets the plug-in place it (by the quarters alone before sample 0).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
script="$root/tools/ardour/zerno-session.lua"
bundle="${ZERNO_BUNDLE:-$HOME/.vst3/Zerno.vst3}"
preRoll=""
if [ "${1:-}" = "--pre-roll" ]; then
    preRoll=1
    shift
fi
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

if [ -n "$preRoll" ]; then
    command -v gdb >/dev/null || { echo "gdb not found: apt-get install gdb" >&2; exit 2; }
    mkdir -p "$HOME/.config/ardour7/scripts"
    for latency in 272 1776; do
        sed "s/@LATENCY@/$latency/g" "$root/tools/ardour/latency.lua.in" >"$HOME/.config/ardour7/scripts/zerno-latency-$latency.lua"
    done
    echo "== pre-roll"
    # The environment ardour7-lua sets before it runs Ardour's Lua session tool.
    export LD_LIBRARY_PATH=/usr/lib/ardour7 ARDOUR_DATA_PATH=/usr/share/ardour7 ARDOUR_CONFIG_PATH=/etc/ardour7 \
           ARDOUR_DLL_PATH=/usr/lib/ardour7 VAMP_PATH=/usr/lib/ardour7/vamp ZERNO_CONTEXT_LOG="$work/contexts.log"
    status=0
    timeout 300 gdb -q -batch -ex "set breakpoint pending on" -ex "handle SIGPIPE SIG32 SIG33 nostop noprint pass" \
        -ex "source $root/tools/ardour/process-context.py" -ex run \
        --args /usr/lib/ardour7/luasession "$script" "$work/$name" "$name" pre-roll >"$work/pre-roll.log" 2>&1 || status=1
    grep -E '^(PLUGIN|LEVEL|PRE-ROLL|FAIL)' "$work/pre-roll.log" || true
    cat "$work/contexts.log" 2>/dev/null || status=1
    echo "log: $work/pre-roll.log"
    exit "$status"
fi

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
