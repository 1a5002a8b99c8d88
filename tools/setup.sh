#!/usr/bin/env bash
# Installs what a part of the project needs on Debian 12: tools/setup.sh [PART...]
#   (always)  building the plug-in and the command-line tools, and the ONNX Runtime library
#   tests     the tests and benchmarks: GoogleTest, Google Benchmark, Xvfb, Python with numpy, onnx and mido,
#             ffmpeg to make the transcription tool's compressed test files
#   fuzz      clang and its sanitizer runtimes (tools/fuzz/run-fuzzers.sh)
#   render    fluidsynth and the GM sound sets (tools/render-piano-samples.py, tools/examples)
#   model     the note model pipeline's Python packages, PyTorch among them (tools/model/run.sh setup)
# Idempotent: a second run only checks.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

packages=(
    build-essential cmake ninja-build ccache mold pkg-config git
    juce-modules-source juce-modules-source-data juce-tools
    libasound2-dev libfreetype-dev libfontconfig1-dev libx11-dev libxcomposite-dev
    libxcursor-dev libxext-dev libxinerama-dev libxrandr-dev libxrender-dev
    libxtst-dev libgl-dev libflac-dev libvorbis-dev libogg-dev libpng-dev libjpeg-dev
    librubberband-dev libspeexdsp-dev libfftw3-dev
    libavformat-dev libavcodec-dev libavutil-dev libswresample-dev
    fonts-roboto-unhinted
)
for part in "$@"; do
    case "$part" in
        tests)  packages+=(googletest libgtest-dev libgmock-dev libbenchmark-dev xvfb xauth
                           python3 python3-numpy python3-onnx python3-mido ffmpeg) ;;
        fuzz)   packages+=(clang libclang-rt-14-dev) ;;
        render) packages+=(fluidsynth fluid-soundfont-gm timgm6mb-soundfont python3 python3-numpy python3-mido) ;;
        model)  packages+=(fluidsynth fluid-soundfont-gm timgm6mb-soundfont
                           python3 python3-numpy python3-scipy python3-onnx python3-mido python3-mir-eval python3-torch) ;;
        *) echo "usage: tools/setup.sh [tests] [fuzz] [render] [model]" >&2; exit 2 ;;
    esac
done

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
    sudo=""; [ "$(id -u)" -ne 0 ] && sudo="sudo"
    export DEBIAN_FRONTEND=noninteractive
    $sudo apt-get update -qq
    $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

if ! command -v npm >/dev/null 2>&1; then
    sudo=""; [ "$(id -u)" -ne 0 ] && sudo="sudo"
    $sudo apt-get install -y -qq --no-install-recommends nodejs npm
fi

# ONNX Runtime's CPU library ships inside this npm package; its install script
# would try to download GPU binaries, so the package is unpacked, never installed.
ort_version=1.30.0
ort_dir="$root/third_party/onnxruntime"
ort_lib="$ort_dir/package/bin/napi-v6/linux/x64/libonnxruntime.so.1"
if [ ! -f "$ort_lib" ]; then
    mkdir -p "$ort_dir"
    (cd "$ort_dir" && rm -rf package ./*.tgz && npm pack --silent "onnxruntime-node@$ort_version" >/dev/null \
        && tar xzf onnxruntime-node-$ort_version.tgz && rm -f onnxruntime-node-$ort_version.tgz)
fi
test -f "$ort_lib"
