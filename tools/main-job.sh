#!/usr/bin/env bash
# Sets up, builds the plug-in in Release and installs it into ~/.vst3.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"

tools/setup.sh
tools/build.sh release

bundle="build/release/source/Zerno_artefacts/Release/VST3/Zerno.vst3"
mkdir -p "$HOME/.vst3"
rm -rf "$HOME/.vst3/Zerno.vst3"
cp -R "$bundle" "$HOME/.vst3/"
echo "Installed $HOME/.vst3/Zerno.vst3"
