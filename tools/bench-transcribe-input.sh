#!/usr/bin/env bash
# What reading through FFmpeg's libraries costs zerno-transcribe on a long file: the piano
# example looped to MINUTES of audio (default 60), as WAV and in the compressed formats users
# have; the release tool run on each, its wall time and peak memory. Against the WAV's run
# (the analysis itself, with the cheapest reading), each format's extra time and memory are
# what its decoding adds, printed per hour of audio.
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
formats=(wav flac mp3 m4a opus ogg)
for format in "${formats[@]:1}"; do
    # shellcheck disable=SC2086
    ffmpeg -nostdin -v error -i "$work/long.wav" ${options[$format]} "$work/long.$format"
done

declare -A wall memory
for format in "${formats[@]}"; do
    report="$work/$format.time"
    taskset -c "$cpus" /usr/bin/time -f "%e %M" -o "$report" "$tool" "$work/long.$format" -o "$work/$format.mid" 2>"$work/$format.log"
    read -r wall[$format] memory[$format] <"$report"
done

echo "== $minutes minutes of the piano example (22.05 kHz stereo); figures per hour of audio"
printf "%-6s %12s %14s %18s %16s\n" format "wall s/h" "peak MB" "decoding adds s/h" "reading adds MB"
for format in "${formats[@]}"; do
    awk -v f="$format" -v w="${wall[$format]}" -v m="${memory[$format]}" -v w0="${wall[wav]}" -v m0="${memory[wav]}" -v min="$minutes" \
        'BEGIN { h = 60 / min; printf "%-6s %12.1f %14.1f %11.1f (%+.1f%%) %16.1f\n", f, w * h, m / 1024, (w - w0) * h, 100 * (w - w0) / w0, (m - m0) / 1024 }'
done
