#!/usr/bin/env bash
# Builds the libFuzzer targets of tests/fuzz with clang (tree build/fuzz: the whole library
# with the fuzzer's coverage, ASan and UBSan) and runs each one for a while, one process at
# a time; exits non-zero when our own files built with warnings or any fuzzer found a crash.
#
#   tools/fuzz/run-fuzzers.sh [seconds per fuzzer (default 600)] [fuzzer names...]
#
# Seed corpora: tests/fuzz/seeds/<fuzzer>/, small files the project's writers make
# (tests/fuzz/FuzzSeedsTest.cpp says how to renew them); the fuzzers that read XML also
# get the dictionary tests/fuzz/xml.dict. The growing corpus stays in
# build/fuzz/corpus/<fuzzer>/, crashes and their inputs in build/fuzz/findings/<fuzzer>/
# with the run's log.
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
fuzzers=(ara_archive_fuzzer pitch_data_record_fuzzer plugin_state_fuzzer transcribe_input_fuzzer)
# The only clang build: a warning in our own files fails it, as the test command does for gcc's.
cmake --build "$tree" --target "${fuzzers[@]}"
"$root/tools/check-warnings.sh" "$tree"

if [ "$#" -eq 0 ]; then
    set -- "${fuzzers[@]}"
fi

status=0
for name in "$@"; do
    corpus="$tree/corpus/$name"
    findings="$tree/findings/$name"
    mkdir -p "$corpus" "$findings"
    seeds="$root/tests/fuzz/seeds/$name"
    # The state's seed is small; libFuzzer would keep its inputs near that size, where a
    # real project's state holds a few clips' analyses of a minute or so each.
    lengths=(-max_len=262144)
    [ "$name" = plugin_state_fuzzer ] && lengths=(-max_len=1048576 -len_control=0)
    # The tool's input caps each of FFmpeg's allocations at 256 MB; an input that makes it
    # hold more than this in all is a finding.
    memory=4096
    [ "$name" = transcribe_input_fuzzer ] && memory=2048
    dictionary=()
    case "$name" in ara_archive_fuzzer | plugin_state_fuzzer) dictionary=(-dict="$root/tests/fuzz/xml.dict") ;; esac

    echo "== $name: ${seconds}s, seeds: $seeds"
    if "$tree/tests/fuzz/$name" -max_total_time="$seconds" "${lengths[@]}" -timeout=20 -rss_limit_mb="$memory" \
           "${dictionary[@]}" -print_final_stats=1 -artifact_prefix="$findings/" "$corpus" "$seeds" \
           >"$findings/run.log" 2>&1; then
        grep -E '^#[0-9]+[[:space:]]+DONE|^stat::(number_of_executed_units|new_units_added|peak_rss_mb)' "$findings/run.log" || true
        echo "   no crash"
    else
        status=1
        echo "   CRASH: see $findings/run.log"
        grep -m5 -E 'ERROR|SUMMARY|Test unit written' "$findings/run.log" || true
    fi
done

exit "$status"
