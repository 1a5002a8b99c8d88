#!/usr/bin/env bash
# Sets up, builds the plug-in (Release), the tests (AddressSanitizer with UndefinedBehaviorSanitizer)
# and the thread stress tests (ThreadSanitizer), then runs every test through ctest.
# Each phase prints its wall and CPU time ("== phase: ...").
# tools/run-tests.sh --check-warnings runs only the warning guard, on the build trees and logs
# as the last run left them (the guard's own test calls it so).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"

# A warning in our own files is a fault, also one from an earlier run that this one's builds
# did not compile again: the trees keep each output's messages until it is built again.
checkWarnings()
{
    tools/check-warnings.sh build/*-build.log build/release build/asan build/tsan
}

if [ "${1:-}" = "--check-warnings" ]; then
    checkWarnings
    exit
fi

phase()
{
    local TIMEFORMAT="== $1: %R s wall, %U s user, %S s sys"
    shift
    time "$@"
}

# Builds a tree with its compiler output kept in build/<tree>-build.log.
build()
{
    mkdir -p build
    tools/build.sh "$@" 2>&1 | tee "build/$1-build.log"
}

phase set-up tools/setup.sh tests
# The hosting tests load the release bundle.
phase "release build" build release Zerno_VST3
phase "ASan build" build asan

stress=""
if find tests -name '*StressTest.cpp' | grep -q .; then
    phase "TSan build" build tsan zerno_stress_tests
    stress=1
fi

jobs="$(nproc)"
status=0

checkWarnings || status=1
phase "ASan tests" ctest --test-dir build/asan --output-on-failure -j "$jobs" || status=1
if [ -n "$stress" ]; then
    TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1" \
        phase "TSan stress tests" ctest --test-dir build/tsan --output-on-failure -L stress -j "$jobs" || status=1
fi
exit $status
