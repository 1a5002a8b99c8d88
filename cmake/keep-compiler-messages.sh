#!/bin/sh
# keep-compiler-messages.sh <folder> <command...>: runs a compile or link command and keeps
# what it printed in the folder, under the name of its output (-o), until that output is built
# again; the messages still reach the build's log.
folder="$1"
shift
output=""
previous=""

for arg in "$@"; do
    [ "$previous" = "-o" ] && output="$arg"
    previous="$arg"
done

[ -n "$output" ] || exec "$@"

mkdir -p "$folder"
kept="$folder/$(printf '%s' "$output" | tr '/' '%').txt"
status=0
"$@" 2> "$kept.part" || status=$?
cat "$kept.part" >&2

if [ -s "$kept.part" ]; then
    mv "$kept.part" "$kept"
else
    rm -f "$kept.part" "$kept"
fi

exit $status
