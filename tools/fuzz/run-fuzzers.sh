#!/usr/bin/env bash
# Builds the libFuzzer targets of tests/fuzz with clang (tree build/fuzz: the whole library
# with the fuzzer's coverage, ASan and UBSan) and runs each one for a while, one process at
# a time; exits non-zero when any of them found a crash.
#
#   tools/fuzz/run-fuzzers.sh [seconds per fuzzer (default 600)] [fuzzer names...]
#
# Seed corpora: tests/fuzz/seeds/<fuzzer>/ when present, and build/fuzz/seeds/<fuzzer>/,
# which the asan test tree fills from real files (ZERNO_FUZZ_SEEDS, see the tests that
# read it). The growing corpus stays in build/fuzz/corpus/<fuzzer>/, crashes and their
# inputs in build/fuzz/findings/<fuzzer>/ with the run's log.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
seconds="${1:-600}"
shift || true

"$root/tools/setup.sh" fuzz
export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$(dirname "$root")}"
export CCACHE_NOHASHDIR=1
tree="$root/build/fuzz"

cmake -G Ninja -S "$root" -B "$tree" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
      -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DZERNO_SANITIZE=fuzzer \
      -DZERNO_BUILD_PLUGIN=OFF -DZERNO_BUILD_TESTS=OFF -DZERNO_BUILD_BENCHMARKS=OFF -DZERNO_BUILD_TOOLS=OFF >/dev/null
fuzzers=(ara_archive_fuzzer pitch_data_record_fuzzer plugin_state_fuzzer)
cmake --build "$tree" --target "${fuzzers[@]}"

# Real files as seeds: the asan tests write them when asked.
if [ -x "$root/build/asan/tests/zerno_tests" ]; then
    ZERNO_FUZZ_SEEDS="$tree/seeds" "$root/build/asan/tests/zerno_tests" \
        --gtest_filter='*WritesFuzzSeeds*:AnalysedPiano.Archive*:PluginState.*' >/dev/null 2>&1 || true
fi

if [ "$#" -eq 0 ]; then
    set -- "${fuzzers[@]}"
fi

status=0
for name in "$@"; do
    corpus="$tree/corpus/$name"
    findings="$tree/findings/$name"
    mkdir -p "$corpus" "$findings"
    seeds=()
    for dir in "$root/tests/fuzz/seeds/$name" "$tree/seeds/$name"; do
        [ -d "$dir" ] && seeds+=("$dir")
    done

    echo "== $name: ${seconds}s, seeds: ${seeds[*]:-none}"
    if "$tree/tests/fuzz/$name" -max_total_time="$seconds" -max_len=262144 -timeout=20 -rss_limit_mb=4096 \
           -print_final_stats=1 -artifact_prefix="$findings/" "$corpus" "${seeds[@]}" \
           >"$findings/run.log" 2>&1; then
        grep -E '^(stat::number_of_executed_units|stat::new_units_added|stat::peak_rss_mb)' "$findings/run.log" || true
        echo "   no crash"
    else
        status=1
        echo "   CRASH: see $findings/run.log"
        grep -m5 -E 'ERROR|SUMMARY|Test unit written' "$findings/run.log" || true
    fi
done

exit "$status"
