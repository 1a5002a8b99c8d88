#!/usr/bin/env bash
# The warning guard as the test command calls it (tools/run-tests.sh --check-warnings): a tree
# built with a warning in one of our files (source, tests, tools, bench) fails it under each
# of the test command's tree names, also after a second build that compiles nothing and so
# logs nothing, until that file is fixed and built again; a warning of the framework's copy of
# the VST3 SDK does not; and each output keeps its own messages, so that two compiles side by
# side keep both, and the compile of one file does not drop another's.
# Usage: check-warnings-test.sh <cmake> <source root>
set -euo pipefail
cmake="$1"
root="$2"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# A clone as the test command sees it: its own scripts, and one build tree made here.
clone="$work/clone"
tree="$clone/build/asan"
mkdir -p "$clone/tools"
ln -s "$root/tools/run-tests.sh" "$root/tools/check-warnings.sh" "$clone/tools/"

project="$work/project"
ours=(source tests tools bench)
framework="juce-modules/VST3_SDK/base/source"
folders=("${ours[@]}" "$framework")
mkdir -p "$project"
{
    echo 'cmake_minimum_required(VERSION 3.25)'
    echo "include(\"$root/cmake/CompilerLaunchers.cmake\")"
    echo 'project(WarningGuard LANGUAGES CXX)'
    echo "add_library(code STATIC ${folders[*]/%//code.cpp})"
    echo 'target_compile_options(code PRIVATE -Wall)'
} > "$project/CMakeLists.txt"

# write <folder> warned|clean: that folder's file, with an unused variable or without.
write()
{
    local body="return 1;" name="${1//[^a-z]/_}"
    [ "$2" = warned ] && body="int unused; $body"
    mkdir -p "$project/$1"
    echo "int in_$name() { $body }" > "$project/$1/code.cpp"
}

# Builds as the test command does, each run's log written anew.
build()
{
    "$cmake" --build "$tree" > "$clone/build/asan-build.log" 2>&1
}

fail()
{
    echo "FAIL $*"
    exit 1
}

guardFails()
{
    ! "$clone/tools/run-tests.sh" --check-warnings > "$work/guard.txt" 2>&1
}

# Whether the guard's last report names the file of each folder given.
guardNamed()
{
    local folder
    for folder in "$@"; do
        grep -q "/$folder/code.cpp:[0-9]*:[0-9]*: warning:" "$work/guard.txt" || return 1
    done
}

# Whether the guard fails on the tree under each name the test command gives its trees.
failsUnderEveryTreeName()
{
    local name status=0
    for name in release asan tsan; do
        [ "$name" = asan ] || mv "$tree" "$clone/build/$name"
        guardFails || { echo "  not as build/$name"; status=1; }
        [ "$name" = asan ] || mv "$clone/build/$name" "$tree"
    done
    return $status
}

for folder in "${folders[@]}"; do
    write "$folder" clean
done
"$cmake" -G Ninja -S "$project" -B "$tree" > /dev/null
build
! guardFails || fail "a tree without warnings fails the check: $(cat "$work/guard.txt")"

for folder in "${ours[@]}"; do
    write "$folder" warned
    build
    guardFails && guardNamed "$folder" || fail "the first run's warning in $folder/ passed"

    build
    grep -q 'no work to do' "$clone/build/asan-build.log" || fail "the second run compiled $folder/ again"
    failsUnderEveryTreeName || fail "the second run passed with the warning in $folder/ still in the tree"

    write "$folder" clean
    build
    ! guardFails || fail "the fixed file in $folder/ still fails the check"
done

write "$framework" warned
build
build
! guardFails || fail "a warning of the framework's VST3 SDK fails the check"
write "$framework" clean

# Two warned files compiled side by side, then a third file compiled on its own.
write source warned
write tests warned
"$cmake" --build "$tree" -j 2 > "$clone/build/asan-build.log" 2>&1
build
guardFails && guardNamed source tests || fail "two compiles side by side did not keep both their warnings"
write tools clean
build
guardFails && guardNamed source tests || fail "the compile of another file dropped the kept warnings"

echo "the warning guard holds on every run"
