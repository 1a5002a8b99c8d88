#!/usr/bin/env bash
# Draws the project's own About picture into resources/images/about.png with
# zerno-make-artwork, built in the given tree (default asan): tools/make-artwork.sh [tree]
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
tree="${1:-asan}"

"$root/tools/build.sh" "$tree" zerno-make-artwork
mkdir -p "$root/resources/images"
ASAN_OPTIONS=detect_leaks=0 "$root/build/$tree/tools/artwork/zerno-make-artwork" "$root/resources/images/about.png"
echo "wrote resources/images/about.png ($(stat -c %s "$root/resources/images/about.png") bytes)"
