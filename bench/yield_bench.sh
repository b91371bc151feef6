#!/usr/bin/env bash
# One design's report and the Monte Carlo build rate, each beside ngspice doing
# the same work in the same run: an operating point for the report (the least a
# simulated review costs), and one operating point per build for the Monte
# Carlo (R1 and the input altered between them, as a build draws them).
# Usage: bench/yield_bench.sh [VESK] [BUILDS]
#   VESK    the vesk program (default build/release/bin/vesk)
#   BUILDS  Monte Carlo builds for vesk (default 10000); ngspice runs a tenth
#           of them, its cost per build is scaled
# Needs farm-bench and ngspice. Writes only into a private temporary folder.
set -euo pipefail
vesk=${1:-build/release/bin/vesk}
builds=${2:-10000}
spice_builds=$((builds / 10))
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
design=(design --positive --input 15 --output 9 --current 0.1 --tolerance 5)

"$vesk" "${design[@]}" --spice "$work/design.cir" >/dev/null
# The netlist's own circuit with only an operating point, then with one per build.
sed -n '1,/^\.op$/p' "$work/design.cir" | sed '$d' >"$work/circuit.cir"
{ cat "$work/circuit.cir"; printf '.control\nop\nquit\n.endc\n.end\n'; } >"$work/op.cir"
{
  cat "$work/circuit.cir"
  printf '.control\nlet i = 0\nwhile i < %d\n' "$spice_builds"
  printf '  alter R1 = 104.5 + 11 * (i %% 97) / 97\n  alter V1 = 13.5 + 3 * (i %% 89) / 89\n  op\n'
  printf '  let i = i + 1\nend\nquit\n.endc\n.end\n'
} >"$work/builds.cir"

echo "== one report (vesk design --report) against one ngspice operating point"
farm-bench -n 20 --vs "ngspice -b $work/op.cir" -- "$vesk" "${design[@]}" --report
echo
echo "== the design without a report (start-up, table, design pass)"
farm-bench -n 20 -- "$vesk" "${design[@]}"
echo
echo "== $builds Monte Carlo builds (vesk) against $spice_builds operating points (ngspice)"
farm-bench -n 5 --vs "ngspice -b $work/builds.cir" -- "$vesk" "${design[@]}" --monte-carlo "$builds"
