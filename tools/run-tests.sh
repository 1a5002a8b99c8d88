#!/usr/bin/env bash
# Sets up, builds the plug-in (Release), the tests (AddressSanitizer with UndefinedBehaviorSanitizer)
# and the thread stress tests (ThreadSanitizer), then runs every test through ctest.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"

tools/setup.sh tests
# The hosting tests load the release bundle.
tools/build.sh release Zerno_VST3
tools/build.sh asan

stress=""
if find tests -name '*StressTest.cpp' | grep -q .; then
    tools/build.sh tsan zerno_stress_tests
    stress=1
fi

jobs="$(nproc)"
status=0
(cd build/asan && ctest --output-on-failure -j "$jobs") || status=1
if [ -n "$stress" ]; then
    (cd build/tsan && TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1" ctest --output-on-failure -L stress -j "$jobs") || status=1
fi
exit $status
