#!/usr/bin/env bash
# Installs the dependencies, builds, and runs the whole test suite: the debug
# build, the same with clang and CMake's default generator, the sanitizer build, the
# Debian package and lintian, short fuzzing runs and a memory check.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/deps.sh test
# playwright-core drives Debian's Chromium in the browser page's tests; it
# downloads no browser of its own.
PLAYWRIGHT_SKIP_BROWSER_DOWNLOAD=1 npm ci --no-audit --no-fund

jobs=$(nproc)

# Runs ctest with its arguments in a temporary folder of its own (as open to
# all as /tmp), which the tests and the programs they run must leave empty, and
# fails when anything under the real home changed meanwhile (the tests give
# themselves a home of their own).
no_trace_ctest() {
  local tmp marker changed
  tmp=$(mktemp -d)
  chmod 1777 "$tmp"
  marker=$(mktemp -p build)
  TMPDIR=$tmp TEST_TMPDIR=$tmp ctest "$@"
  if [ -n "$(ls -A "$tmp")" ]; then
    echo "the tests left files in the temporary folder:" >&2
    ls -A "$tmp" >&2
    exit 1
  fi
  rmdir "$tmp"
  changed=$(find "$HOME" -xdev -path "$PWD" -prune -o -newer "$marker" -print 2>/dev/null || true)
  rm -f "$marker"
  if [ -n "$changed" ]; then
    echo "the tests wrote into the home folder $HOME:" >&2
    echo "$changed" >&2
    exit 1
  fi
}

# Warnings are errors in every build here, so the code stays free of them
# under both compilers.
cmake --preset dev -DCMAKE_COMPILE_WARNING_AS_ERROR=ON
cmake --build --preset dev -j "$jobs"
no_trace_ctest --preset dev -j "$jobs"

# The default generator (Unix Makefiles) without presets, as Debian's tooling
# and most users build: a fresh folder each time, so a step that relies on
# Ninja creating an output folder shows up here. Built with clang, so the code
# and the tests are held to a second compiler's warnings and results as well.
# The page is left out: emcc builds it the same whatever the host compiler,
# and the dev build above has already built and tested it.
rm -rf build/make
CXX=clang++ cmake -S . -B build/make -DCMAKE_COMPILE_WARNING_AS_ERROR=ON -DVESK_BUILD_WEB=OFF
cmake --build build/make -j "$jobs"
no_trace_ctest --test-dir build/make -j "$jobs" --output-on-failure

cmake --preset asan -DCMAKE_COMPILE_WARNING_AS_ERROR=ON
cmake --build --preset asan -j "$jobs"
no_trace_ctest --preset asan -j "$jobs"

# The Debian package of an optimised build, checked by lintian.
# The page the dev build made and tested goes into the package as it is.
VESK_PAGE=build/dev/web/share/vesk/web/vesk.html scripts/package.sh

.ci/fuzz-smoke.sh
.ci/valgrind.sh
echo "all checks passed"
