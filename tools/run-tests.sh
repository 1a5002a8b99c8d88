#!/usr/bin/env bash
# Sets up, builds the plug-in (Release), the tests (AddressSanitizer with UndefinedBehaviorSanitizer)
# and the thread stress tests (ThreadSanitizer), then runs every test through ctest.
# Each phase prints its wall and CPU time ("== phase: ...").
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"

phase()
{
    local TIMEFORMAT="== $1: %R s wall, %U s user, %S s sys"
    shift
    time "$@"
}

phase set-up tools/setup.sh tests
# The hosting tests load the release bundle.
phase "release build" tools/build.sh release Zerno_VST3
phase "ASan build" tools/build.sh asan

stress=""
if find tests -name '*StressTest.cpp' | grep -q .; then
    phase "TSan build" tools/build.sh tsan zerno_stress_tests
    stress=1
fi

jobs="$(nproc)"
status=0
phase "ASan tests" ctest --test-dir build/asan --output-on-failure -j "$jobs" || status=1
if [ -n "$stress" ]; then
    TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1" \
        phase "TSan stress tests" ctest --test-dir build/tsan --output-on-failure -L stress -j "$jobs" || status=1
fi
exit $status
