#!/usr/bin/env bash
# Sets up the machine, builds the program and its tests, and runs them all:
# the unit and scenario tests and the real program under Xvfb, then all of it
# again under AddressSanitizer and UndefinedBehaviorSanitizer, under
# ThreadSanitizer, in the optimised build that users get, and with Clang.
# Every build here treats warnings as errors.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
jobs=$(nproc)
strict=-DFOUCAULT_WERROR=ON

cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_DESKTOP=ON "$strict" >/dev/null
cmake --build build -j"$jobs"
ctest --test-dir build --output-on-failure -j"$jobs"

# The same under AddressSanitizer and UndefinedBehaviorSanitizer, the real
# program in its window included.
cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DSANITIZE=address,undefined -DBUILD_DESKTOP=ON "$strict" >/dev/null
cmake --build build-asan -j"$jobs"
ctest --test-dir build-asan --output-on-failure -j"$jobs"

# The threads of the real runtime (window, housekeeping, program) under
# ThreadSanitizer, driven through whole sessions under Xvfb, and the
# scenario tests of the headless runtime.
cmake -S . -B build-tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSANITIZE=thread -DBUILD_DESKTOP=ON "$strict" >/dev/null
cmake --build build-tsan -j"$jobs"
ctest --test-dir build-tsan --output-on-failure -j"$jobs"

# The optimised build a user or packager makes, and the same with Clang.
cmake -S . -B build-release -DCMAKE_BUILD_TYPE=Release -DBUILD_DESKTOP=ON "$strict" >/dev/null
cmake --build build-release -j"$jobs"
ctest --test-dir build-release --output-on-failure -j"$jobs"

cmake -S . -B build-clang -DCMAKE_C_COMPILER=clang-19 -DCMAKE_CXX_COMPILER=clang++-19 -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_DESKTOP=ON "$strict" >/dev/null
cmake --build build-clang -j"$jobs"
ctest --test-dir build-clang --output-on-failure -j"$jobs"
