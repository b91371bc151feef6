#!/usr/bin/env bash
# Installs the dependencies, builds an optimised vesk and starts it in this terminal.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/deps.sh
cmake --preset release -DVESK_BUILD_TESTS=OFF -DVESK_BUILD_BENCH=OFF
cmake --build --preset release -j "$(nproc)"
exec build/release/bin/vesk "$@"
