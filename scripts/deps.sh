#!/usr/bin/env bash
# Installs what vesk needs to build, run and test on Debian 12.
# Usage: scripts/deps.sh          (uses sudo when not root)
set -euo pipefail

packages=(
  # build
  cmake ninja-build g++ pkg-config
  # libraries
  zlib1g-dev libpng-dev libsdl2-dev libcli11-dev nlohmann-json3-dev
  # the 8x16 code page 437 font embedded at build time
  console-data
  # tests and benchmarks
  libgtest-dev libgmock-dev libbenchmark-dev libvterm-dev tmux xvfb xdotool x11-utils imagemagick
  ngspice valgrind dpkg-dev clang libclang-rt-14-dev dialog whiptail
  # the sources are checked against .clang-format
  clang-format
  # the Debian package is checked with lintian
  lintian
  # the exports are checked with the tools that read them: the SVG rendered,
  # the KiCad schematic against the installed libraries, the XML netlist
  # through KiCad's own BOM script (in the kicad package only)
  librsvg2-bin kicad kicad-symbols kicad-footprints
  # the sixel byte benchmark compares with img2sixel
  libsixel-bin
  # the browser page (emcc needs node-acorn; pako is zlib's deflate for its PNG
  # export) and the browser its tests drive
  emscripten node-acorn node-pako chromium
)

as_root=()
if [ "$(id -u)" -ne 0 ]; then as_root=(sudo); fi
export DEBIAN_FRONTEND=noninteractive
"${as_root[@]}" apt-get update -q
"${as_root[@]}" apt-get install -y -q --no-install-recommends "${packages[@]}"
