#!/usr/bin/env bash
# Builds the Debian package from an optimised build of the programs alone and
# checks it with lintian at its default level: any error or warning fails.
# Usage: scripts/package.sh [build dir]     (default: build/package)
set -euo pipefail
cd "$(dirname "$0")/.."
dir=${1:-build/package}

cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVESK_STATIC_VESK=ON \
  -DVESK_BUILD_TESTS=OFF -DVESK_BUILD_BENCH=OFF -DVESK_BUILD_WEB=OFF >/dev/null
cmake --build "$dir" -j "$(nproc)"
rm -f "$dir"/*.deb
(cd "$dir" && cpack --config CPackConfig.cmake >/dev/null)
deb=$(ls "$dir"/*.deb)
echo "package: $deb"
# --fail-on warning: the default level shows errors and warnings; both fail.
lintian --fail-on error,warning "$deb"
echo "lintian: clean"
