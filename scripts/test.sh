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

# One build a row, in this order: its folder, then its configure options.
builds=(
  # The unit and scenario tests and the real program under Xvfb.
  "build          -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_DESKTOP=ON"
  # The same under AddressSanitizer and UndefinedBehaviorSanitizer, the real
  # program in its window included.
  "build-asan     -DCMAKE_BUILD_TYPE=Debug -DSANITIZE=address,undefined -DBUILD_DESKTOP=ON"
  # The threads of the real runtime (window, housekeeping, program) under
  # ThreadSanitizer, driven through whole sessions under Xvfb, and the
  # scenario tests of the headless runtime.
  "build-tsan     -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSANITIZE=thread -DBUILD_DESKTOP=ON"
  # The optimised build a user or packager makes, and the same with Clang.
  "build-release  -DCMAKE_BUILD_TYPE=Release -DBUILD_DESKTOP=ON"
  "build-clang    -DCMAKE_C_COMPILER=clang-19 -DCMAKE_CXX_COMPILER=clang++-19 -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_DESKTOP=ON"
)

for row in "${builds[@]}"; do
  read -r -a options <<<"$row"
  dir=${options[0]}
  cmake -S . -B "$dir" "${options[@]:1}" "$strict" >/dev/null
  cmake --build "$dir" -j"$jobs"
  ctest --test-dir "$dir" --output-on-failure -j"$jobs"
done
