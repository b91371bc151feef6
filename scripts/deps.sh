#!/usr/bin/env bash
# Installs the Debian 12 packages vesk needs for what you mean to do.
# Usage: scripts/deps.sh [PROFILE...]          (uses sudo when not root)
#        scripts/deps.sh --list [PROFILE...]   (prints the packages only)
#   run     build and run vesk, vesk-headless and vesk design (--simulate too)
#   window  run, and the window front end (vesk --window, SDL2)
#   web     build the browser page, vesk.html
#   test    everything the test suite, the package check and CI use (the default)
# docs/libraries.md says what each package is for.
set -euo pipefail

# Building the programs: the compiler, CMake with Ninja (the presets' generator).
build=(g++ cmake ninja-build pkg-config)
run=(
  "${build[@]}"
  # the libraries
  zlib1g-dev libpng-dev libcli11-dev nlohmann-json3-dev
  # the 8x16 code page 437 font embedded at build time
  console-data
  # the circuit check of vesk design --simulate
  ngspice
)
window=("${run[@]}" libsdl2-dev)
web=(
  # the generators (font, tables) run on the build machine
  "${build[@]}" zlib1g-dev nlohmann-json3-dev console-data
  # emcc needs node-acorn; pako is zlib's deflate for the page's PNG export
  emscripten node-acorn node-pako
)
test=(
  "${window[@]}" "${web[@]}"
  # tests and benchmarks
  libgtest-dev libgmock-dev libbenchmark-dev libvterm-dev tmux xvfb xdotool x11-utils imagemagick
  valgrind dpkg-dev clang libclang-rt-14-dev dialog whiptail
  # holds an output's flush back, for the test of a signal in the middle of a write
  strace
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
  # the browsers the page's tests drive (Firefox ESR for a subset, over WebDriver BiDi)
  chromium firefox-esr
)

# Prints the packages of the profiles named, each once.
profile_packages() {
  local name
  for name in "$@"; do
    case "$name" in
      run) printf '%s\n' "${run[@]}" ;;
      window) printf '%s\n' "${window[@]}" ;;
      web) printf '%s\n' "${web[@]}" ;;
      test) printf '%s\n' "${test[@]}" ;;
      *)
        echo "scripts/deps.sh: no profile '$name' (run, window, web, test)" >&2
        return 2
        ;;
    esac
  done | sort -u
}

list_only=0
if [ "${1:-}" = --list ]; then
  list_only=1
  shift
fi
if [ "$#" -eq 0 ]; then set -- test; fi
packages=$(profile_packages "$@")
if [ "$list_only" = 1 ]; then
  echo "$packages"
  exit 0
fi

as_root=()
if [ "$(id -u)" -ne 0 ]; then as_root=(sudo); fi
export DEBIAN_FRONTEND=noninteractive
"${as_root[@]}" apt-get update -q
# shellcheck disable=SC2086 # one package a word
"${as_root[@]}" apt-get install -y -q --no-install-recommends $packages
