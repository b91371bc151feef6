#!/usr/bin/env bash
# Installs the dependencies, builds, and runs the whole test suite: the debug
# build, the same with CMake's default generator, the sanitizer build, the
# Debian package and lintian, short fuzzing runs and a memory check.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/deps.sh
# playwright-core drives Debian's Chromium in the browser page's tests; it
# downloads no browser of its own.
PLAYWRIGHT_SKIP_BROWSER_DOWNLOAD=1 npm ci --no-audit --no-fund

jobs=$(nproc)
cmake --preset dev
cmake --build --preset dev -j "$jobs"
# In a temporary folder of their own (as open to all as /tmp), which the tests
# and the programs they run must leave empty.
tmp=$(mktemp -d)
chmod 1777 "$tmp"
TMPDIR=$tmp TEST_TMPDIR=$tmp ctest --preset dev -j "$jobs"
if [ -n "$(ls -A "$tmp")" ]; then
  echo "the tests left files in the temporary folder:" >&2
  ls -A "$tmp" >&2
  exit 1
fi
rmdir "$tmp"

# The default generator (Unix Makefiles) without presets, as Debian's tooling
# and most users build: a fresh folder each time, so a step that relies on
# Ninja creating an output folder shows up here.
rm -rf build/make
cmake -S . -B build/make
cmake --build build/make -j "$jobs"
ctest --test-dir build/make -j "$jobs" --output-on-failure

cmake --preset asan
cmake --build --preset asan -j "$jobs"
ctest --preset asan -j "$jobs"

# The Debian package of an optimised build, checked by lintian.
scripts/package.sh

.ci/fuzz-smoke.sh
.ci/valgrind.sh
echo "all checks passed"
