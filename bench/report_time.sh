#!/bin/sh
# The design review's time per design as a user meets it: one `vesk design
# --report` process per design, with and without --simulate (and with
# --protect limit, whose netlist carries the stage), over a small set of
# designs of both polarities, every transistor and the awkward corners.
#   bench/report_time.sh [path/to/vesk]        (default build/release/bin/vesk)
# Prints the mean wall time per design for each mode. Needs ngspice.
set -eu
vesk=${1:-build/release/bin/vesk}
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
export HOME="$home" XDG_CONFIG_HOME="$home/.config" XDG_CACHE_HOME="$home/.cache" \
  XDG_DATA_HOME="$home/.local/share" TMPDIR="$home"
designs='--positive --input 12 --output 5 --current 0.0001 --tolerance 1
--positive --input 20 --output 12 --current 1 --tolerance 1
--positive --input 36 --output 28 --current 5 --tolerance 5
--positive --input 9 --output 1.5 --current 0.5 --tolerance 10
--positive --input 60 --output 0.1 --current 15 --tolerance 1
--negative --input -15 --output -5 --current 0.02 --tolerance 5
--negative --input -24 --output -12 --current 1 --tolerance 5
--negative --input -70 --output -67 --current 7 --tolerance 1'
count=$(printf '%s\n' "$designs" | wc -l)
for mode in "" "--simulate" "--protect limit" "--protect limit --simulate"; do
  start=$(date +%s%N)
  printf '%s\n' "$designs" | while read -r d; do
    # shellcheck disable=SC2086
    "$vesk" design $d --report $mode >/dev/null 2>&1 || true
  done
  end=$(date +%s%N)
  printf '%-28s %8.1f ms per design (%d designs)\n' "--report ${mode}" \
    "$(echo "($end - $start) / 1000000 / $count" | bc -l)" "$count"
done
