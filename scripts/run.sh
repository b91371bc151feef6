#!/usr/bin/env bash
# Installs what building and running vesk needs (scripts/deps.sh run), builds
# an optimised vesk and starts it in this terminal. The window front end is
# built too when SDL2's files are there (scripts/deps.sh window).
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/deps.sh run
window=OFF
if pkg-config --exists sdl2; then window=ON; fi
cmake --preset release -DVESK_BUILD_TESTS=OFF -DVESK_BUILD_BENCH=OFF -DVESK_BUILD_WINDOW="$window"
cmake --build --preset release -j "$(nproc)"
exec build/release/bin/vesk "$@"
