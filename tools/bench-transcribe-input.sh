#!/usr/bin/env bash
# What reading through FFmpeg's libraries costs zerno-transcribe on a long file: the piano
# example looped to MINUTES of audio (default 60), encoded in the formats users have; the
# release tool run on each and on a WAV of what it decodes to (the same samples at the same
# rate, so the same analysis with the cheapest reading), its processor time (user and system,
# which other work on a shared machine disturbs less than wall time) and peak memory. The
# differences are what decoding adds, printed per hour of audio.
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

# Processor seconds and peak kilobytes of one run of the tool.
measure()
{
    taskset -c "$cpus" /usr/bin/time -f "%U %S %M" -o "$work/time" "$tool" "$1" -o "$work/out.mid" 2>"$work/log"
    awk '{ print $1 + $2, $3 }' "$work/time"
}

echo "== $minutes minutes of the piano example (22.05 kHz stereo); per hour of audio"
printf "%-6s %16s %16s %22s %16s\n" format "WAV's CPU s/h" "WAV's peak MB" "decoding adds s/h" "reading adds MB"
for format in "${formats[@]}"; do
    # shellcheck disable=SC2086
    ffmpeg -nostdin -v error -i "$work/long.wav" ${options[$format]} "$work/long.$format"
    ffmpeg -nostdin -v error -i "$work/long.$format" "$work/decoded.wav"
    read -r cpu memory < <(measure "$work/long.$format")
    read -r wavCpu wavMemory < <(measure "$work/decoded.wav")
    rm -f "$work/long.$format" "$work/decoded.wav"
    awk -v f="$format" -v w="$cpu" -v m="$memory" -v w0="$wavCpu" -v m0="$wavMemory" -v min="$minutes" \
        'BEGIN { h = 60 / min; printf "%-6s %16.1f %16.1f %13.1f (%+5.1f%%) %16.1f\n", f, w0 * h, m0 / 1024, (w - w0) * h, 100 * (w - w0) / w0, (m - m0) / 1024 }'
done
