#!/usr/bin/env bash
# Builds the plug-in and zerno-editor-screenshot (Release), opens the plug-in's editor under
# Xvfb with the bundled example captured and analysed, and writes a screenshot:
#   tools/editor-screenshot.sh [OUT.png]    (default build/screenshots/editor.png)
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
out="$(realpath -m "${1:-$root/build/screenshots/editor.png}")"

"$root/tools/setup.sh" tests
"$root/tools/build.sh" release Zerno_VST3 zerno-editor-screenshot
xvfb-run -a -s "-screen 0 1280x1024x24" \
    "$root/build/release/tools/editor-screenshot/zerno-editor-screenshot" \
    "$root/build/release/source/Zerno_artefacts/Release/VST3/Zerno.vst3" \
    "$root/resources/examples/piano-example.flac" \
    "$out"
# The program's own line can end up in the plug-in's log; the user needs to see where the picture is.
test -s "$out" || { echo "editor-screenshot: no picture was written to $out" >&2; exit 1; }
echo "Wrote the editor's picture to $out"
