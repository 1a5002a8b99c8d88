#!/bin/sh
# Runs a command on an X server of its own: run-with-xvfb.sh COMMAND [ARGS...]
# Displays start at :100. A program without DISPLAY (every test that needs none) falls back to
# :0, so a test's server there would be reached by tests running beside it, which then break
# when it stops. Servers started together settle who gets a number through its lock file: the
# loser exits and takes the next. XVFB_SCREEN sets the screen (default 1280x1024x24, as xvfb-run).
set -u
folder="$(mktemp -d "${TMPDIR:-/tmp}/zerno-xvfb-XXXXXX")"
number=100
server=""
while [ "$number" -lt 400 ]; do
    Xvfb ":$number" -screen 0 "${XVFB_SCREEN:-1280x1024x24}" -nolisten tcp 2>"$folder/log" &
    server=$!
    waited=0
    while kill -0 "$server" 2>/dev/null && [ "$waited" -lt 400 ]; do
        # Ready once the lock names this server and its socket is there.
        if [ "$(cat "/tmp/.X$number-lock" 2>/dev/null | tr -d ' ')" = "$server" ] && [ -S "/tmp/.X11-unix/X$number" ]; then
            break 2
        fi
        sleep 0.05
        waited=$((waited + 1))
    done
    kill "$server" 2>/dev/null
    wait "$server" 2>/dev/null
    server=""
    number=$((number + 1))
done
if [ -z "$server" ]; then
    echo "Xvfb did not start:" >&2
    cat "$folder/log" >&2
    rm -rf "$folder"
    exit 1
fi

DISPLAY=":$number" "$@"
status=$?
kill "$server" 2>/dev/null
wait "$server" 2>/dev/null
rm -rf "$folder"
exit $status
