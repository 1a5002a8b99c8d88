#!/usr/bin/env bash
# Configures and builds one build tree: tools/build.sh release|asan|tsan [ninja targets...]
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
kind="$1"; shift

# Relative paths in the compiler cache let clones and worktrees share it.
export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$(dirname "$root")}"
export CCACHE_NOHASHDIR=1

common=(-G Ninja -S "$root" -B "$root/build/$kind")
case "$kind" in
    release) args=(-DCMAKE_BUILD_TYPE=Release -DZERNO_BUILD_TESTS=OFF) ;;
    asan)    args=(-DCMAKE_BUILD_TYPE=Debug -DZERNO_SANITIZE=address -DZERNO_BUILD_PLUGIN=OFF
                   "-DCMAKE_CXX_FLAGS_DEBUG=-g1 -O0" "-DCMAKE_C_FLAGS_DEBUG=-g1 -O0"
                   "-DZERNO_TEST_PLUGIN_BUNDLE=$root/build/release/source/Zerno_artefacts/Release/VST3/Zerno.vst3") ;;
    tsan)    args=(-DCMAKE_BUILD_TYPE=Debug -DZERNO_SANITIZE=thread -DZERNO_BUILD_PLUGIN=OFF
                   -DZERNO_BUILD_BENCHMARKS=OFF -DZERNO_BUILD_TOOLS=OFF
                   "-DCMAKE_CXX_FLAGS_DEBUG=-g1 -O0" "-DCMAKE_C_FLAGS_DEBUG=-g1 -O0") ;;
    *) echo "usage: tools/build.sh release|asan|tsan [targets...]" >&2; exit 2 ;;
esac

cmake "${common[@]}" "${args[@]}" >/dev/null
cmake --build "$root/build/$kind" ${1:+--target "$@"}
