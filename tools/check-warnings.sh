#!/usr/bin/env bash
# tools/check-warnings.sh <build log or build tree>...: fails when the project's own files
# built with warnings, as a build log shows them or as a build tree keeps them for each
# output until it is built again (cmake/keep-compiler-messages.sh). Those of the framework
# and the VST3 SDK it bundles are not ours to fix, so they are told apart by where the
# compiler places them.
set -uo pipefail
files=()

for path in "$@"; do
    if [ -d "$path/compiler-messages" ]; then
        while IFS= read -r -d '' kept; do
            files+=("$kept")
        done < <(find "$path/compiler-messages" -type f -name '*.txt' -print0)
    elif [ -f "$path" ]; then
        files+=("$path")
    fi
done

[ ${#files[@]} -gt 0 ] || exit 0

if grep -hE '^([^ :]*/)?(source|tests|tools|bench)/[^ :]+:[0-9]+:[0-9]+: warning:' "${files[@]}" | grep -v 'juce-modules/'; then
    echo "ERROR the project's own files build with warnings (above)"
    exit 1
fi
