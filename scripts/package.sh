#!/usr/bin/env bash
# Builds the Debian package from an optimised build of the programs alone and
# checks it with lintian at its default level: any error or warning fails.
# Usage: scripts/package.sh [build dir]     (default: build/package; VESK_JOBS: build jobs;
#        VESK_PAGE: a vesk.html already built from this tree)
set -euo pipefail
cd "$(dirname "$0")/.."
dir=${1:-build/package}

# The package ships the browser page, which needs Debian's emscripten, unless
# VESK_PAGE names a vesk.html already built from this tree (the page is built
# the same, optimised, in every build type).
page=()
if [ -n "${VESK_PAGE:-}" ]; then
  page=(-DVESK_WEB_PAGE_BUILT="$(realpath "$VESK_PAGE")")
elif ! command -v emcc >/dev/null; then
  echo "package.sh: emcc is missing (Debian package emscripten; scripts/deps.sh web): the package ships vesk.html" >&2
  exit 1
fi
cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DVESK_BUILD_TESTS=OFF -DVESK_BUILD_BENCH=OFF -DVESK_BUILD_WEB=ON -DVESK_WEB_PAGE_BUILT= "${page[@]}" >/dev/null
cmake --build "$dir" -j "${VESK_JOBS:-$(nproc)}"
rm -f "$dir"/*.deb
(cd "$dir" && cpack --config CPackConfig.cmake >/dev/null)
deb=$(ls "$dir"/*.deb)
echo "package: $deb"
if ! dpkg-deb -c "$deb" | grep -q '\./usr/share/vesk/web/vesk\.html$'; then
  echo "package.sh: $deb has no usr/share/vesk/web/vesk.html" >&2
  exit 1
fi
# --fail-on warning: the default level shows errors and warnings; both fail.
lintian --fail-on error,warning "$deb"
echo "lintian: clean"
