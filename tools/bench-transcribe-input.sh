#!/usr/bin/env bash
# What reading through FFmpeg's libraries costs zerno-transcribe on a long file: the piano
# example looped to MINUTES of audio (default 60), encoded in the formats users have; the
# release tool run on each and on a WAV of what it decodes to (the same samples at the same
# rate, so the same analysis with the cheapest reading), its processor time (user and system,
# which other work on a shared machine disturbs less), its wall time and its peak memory.
# The differences are what decoding adds, printed per hour of audio. Decoding runs on one
# thread and the note model on all of them, so decoding's share of the wall time grows with
# the processors the model gets.
#   tools/bench-transcribe-input.sh [MINUTES] [CPUS]
# CPUS: a taskset list for the runs (default all). Needs ffmpeg (tools/setup.sh tests).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
minutes="${1:-60}"
cpus="${2:-0-$(($(nproc --all) - 1))}"

"$root/tools/build.sh" release zerno-transcribe >/dev/null
tool="$root/build/release/tools/transcribe/zerno-transcribe"
work="$(mktemp -d /tmp/zerno-input-bench-XXXXXX)"
trap 'rm -rf "$work"' EXIT

seconds=$((minutes * 60))
ffmpeg -nostdin -v error -stream_loop -1 -i "$root/resources/examples/piano-example.flac" -t "$seconds" "$work/long.wav"

declare -A options=(
    [flac]="-c:a flac"
    [mp3]="-c:a libmp3lame -b:a 192k"
    [m4a]="-c:a aac -b:a 192k"
    [opus]="-c:a libopus -b:a 128k"
    [ogg]="-c:a libvorbis -q:a 5"
)
formats=(flac mp3 m4a opus ogg)

# Processor seconds, wall seconds and peak kilobytes of one run of the tool.
measure()
{
    taskset -c "$cpus" /usr/bin/time -f "%U %S %e %M" -o "$work/time" "$tool" "$1" -o "$work/out.mid" 2>"$work/log"
    awk '{ print $1 + $2, $3, $4 }' "$work/time"
}

echo "== $minutes minutes of the piano example (22.05 kHz stereo); per hour of audio"
printf "%-6s %14s %15s %14s %22s %22s %16s\n" format "WAV's CPU s/h" "WAV's wall s/h" "WAV's peak MB" \
    "decoding adds CPU s/h" "decoding adds wall s/h" "reading adds MB"
for format in "${formats[@]}"; do
    # shellcheck disable=SC2086
    ffmpeg -nostdin -v error -i "$work/long.wav" ${options[$format]} "$work/long.$format"
    ffmpeg -nostdin -v error -i "$work/long.$format" "$work/decoded.wav"
    read -r cpu wall memory < <(measure "$work/long.$format")
    read -r wavCpu wavWall wavMemory < <(measure "$work/decoded.wav")
    rm -f "$work/long.$format" "$work/decoded.wav"
    awk -v f="$format" -v c="$cpu" -v w="$wall" -v m="$memory" -v c0="$wavCpu" -v w0="$wavWall" -v m0="$wavMemory" -v min="$minutes" \
        'BEGIN { h = 60 / min
                 printf "%-6s %14.1f %15.1f %14.1f %13.1f (%+5.1f%%) %13.1f (%+5.1f%%) %16.1f\n", f, c0 * h, w0 * h, m0 / 1024,
                        (c - c0) * h, 100 * (c - c0) / c0, (w - w0) * h, 100 * (w - w0) / w0, (m - m0) / 1024 }'
done
