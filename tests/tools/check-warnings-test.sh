#!/usr/bin/env bash
# The warning guard holds on every run of the test command: a tree built with a warning in
# one of our files fails the check, also after a second build that compiles nothing and so
# logs nothing, until that file is fixed and built again.
# Usage: check-warnings-test.sh <cmake> <source root>
set -euo pipefail
cmake="$1"
root="$2"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

mkdir -p "$work/project/source"
cat > "$work/project/CMakeLists.txt" <<CMAKE
cmake_minimum_required(VERSION 3.25)
include("$root/cmake/CompilerLaunchers.cmake")
project(WarningGuard LANGUAGES CXX)
add_library(warned STATIC source/warned.cpp)
target_compile_options(warned PRIVATE -Wall)
CMAKE

# Builds as the test command does, each run's log written anew.
run()
{
    "$cmake" --build "$work/build" > "$work/build.log" 2>&1
}

guardFails()
{
    ! "$root/tools/check-warnings.sh" "$@" > /dev/null
}

echo 'int answer() { int unused; return 42; }' > "$work/project/source/warned.cpp"
"$cmake" -G Ninja -S "$work/project" -B "$work/build" > /dev/null
run
guardFails "$work/build.log" "$work/build" || { echo "FAIL the first run's warning passed"; exit 1; }

run
grep -q 'no work to do' "$work/build.log" || { echo "FAIL the second run compiled again"; exit 1; }
! guardFails "$work/build.log" || { echo "FAIL the second run's log should hold no warning"; exit 1; }
guardFails "$work/build.log" "$work/build" || { echo "FAIL the second run passed with the warning still in the tree"; exit 1; }

echo 'int answer() { return 42; }' > "$work/project/source/warned.cpp"
run
! guardFails "$work/build.log" "$work/build" || { echo "FAIL the fixed file still fails the check"; exit 1; }
echo "the warning guard holds on every run"
