#!/usr/bin/env bash
# Times the README's commands as CI meets them: a clean clone of this tree's HEAD, an empty
# compiler cache, the packages installed beforehand. Then the builds again with the cache
# the first run filled (the warm rebuild CI makes after a developer's own builds).
#   tools/measure-test-command.sh OUT_DIR [CPUS] [main-job]
# CPUS: a taskset list (e.g. 0,1 for two cores; default all). With "main-job" the main job
# is timed instead of the test command. OUT_DIR gets the logs, /usr/bin/time -v reports and
# the cache's statistics; the phases' lines ("== phase: ...") end each log.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
out="$(realpath -m "${1:?usage: tools/measure-test-command.sh OUT_DIR [CPUS] [main-job]}")"
cpus="${2:-0-$(($(nproc --all) - 1))}"
command="${3:-run-tests}"
[ "$command" = main-job ] || command=run-tests

mkdir -p "$out"
clone="$(mktemp -d /tmp/zerno-measure-XXXXXX)"
trap 'rm -rf "$clone"' EXIT
git clone -q "$root" "$clone/zerno"
# The ONNX Runtime library is part of the installation, which is timed apart.
ln -s "$(realpath "$root/third_party")" "$clone/zerno/third_party"
cd "$clone/zerno"

export CCACHE_DIR="$out/ccache"
rm -rf "$CCACHE_DIR"
mkdir -p "$CCACHE_DIR"
ccache -z >/dev/null

run()
{
    local name="$1"; shift
    echo "== $name: $(uptime)" > "$out/$name.load"
    /usr/bin/time -v -o "$out/$name.time" taskset -c "$cpus" "$@" > "$out/$name.log" 2>&1 || echo "$name failed" >> "$out/$name.log"
    ccache -s > "$out/$name.ccache"
    ccache -z >/dev/null
    grep -E "^== |failed$" "$out/$name.log" || true
    grep -E "Elapsed|User time|System time" "$out/$name.time"
}

# The main job installs into ~/.vst3: a home of the clone's own keeps the real one.
[ "$command" = run-tests ] || { mkdir -p "$clone/home"; export HOME="$clone/home"; }
run "$command-cold" "tools/$command.sh"

rm -rf build
if [ "$command" = main-job ]; then
    run main-job-warm tools/build.sh release Zerno_VST3 zerno-transcribe
else
    run run-tests-warm sh -c 'tools/build.sh release Zerno_VST3 && tools/build.sh asan && tools/build.sh tsan zerno_stress_tests'
fi
