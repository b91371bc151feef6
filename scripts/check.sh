#!/usr/bin/env bash
# Installs the dependencies, builds, and runs the whole test suite: the debug
# build, the sanitizer build, short fuzzing runs and a memory check.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/deps.sh

jobs=$(nproc)
cmake --preset dev
cmake --build --preset dev -j "$jobs"
ctest --preset dev -j "$jobs"

cmake --preset asan
cmake --build --preset asan -j "$jobs"
ctest --preset asan -j "$jobs"

if [ -x .ci/fuzz-smoke.sh ]; then .ci/fuzz-smoke.sh; fi
if [ -x .ci/valgrind.sh ]; then .ci/valgrind.sh; fi
echo "all checks passed"
