#!/usr/bin/env bash
# Sets up what the build needs, builds the plug-in and the transcription tool in Release,
# installs the plug-in into ~/.vst3, then transcribes the bundled example recording.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"

tools/setup.sh
tools/build.sh release Zerno_VST3 zerno-transcribe

bundle="build/release/source/Zerno_artefacts/Release/VST3/Zerno.vst3"
mkdir -p "$HOME/.vst3"
rm -rf "$HOME/.vst3/Zerno.vst3"
cp -R "$bundle" "$HOME/.vst3/"
echo "Installed $HOME/.vst3/Zerno.vst3"

# The example is a short piano piece the project renders itself
# (tools/examples/render_piano_example.py); its notes are in piano-example.mid.
out="$root/build/examples"
mkdir -p "$out"
build/release/tools/transcribe/zerno-transcribe resources/examples/piano-example.flac \
    -o "$out/piano-example-transcribed.mid" --tsv "$out/piano-example-transcribed.tsv"
echo "Transcribed resources/examples/piano-example.flac into $out/piano-example-transcribed.mid (notes also in $out/piano-example-transcribed.tsv)"
