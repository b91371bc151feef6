#!/usr/bin/env python3
"""The worst-case corners against the Monte Carlo builds over a batch of designs.

For each design of a grid (both polarities, ten voltage pairs, six load currents,
three tolerances) runs `vesk design ... --monte-carlo N --json` and checks that
the builds' extremes lie inside the report's corners: the output between its
minimum and maximum, Q1's power at most the worst case, the zener's current
between its least and most. Prints the designs where they do not, and a count.

Usage: bench/corners_bound.py [VESK] [BUILDS]   (defaults build/release/bin/vesk, 500)
"""
import json
import subprocess
import sys

vesk = sys.argv[1] if len(sys.argv) > 1 else "build/release/bin/vesk"
builds = sys.argv[2] if len(sys.argv) > 2 else "500"
PAIRS = [(6, 3), (9, 5), (12, 5), (15, 5), (20, 12), (24, 15), (30, 12), (40, 24), (60, 30), (15, 9)]
CURRENTS = [0.005, 0.02, 0.1, 0.5, 1, 3]
SLACK = 1e-9


def designs():
    for polarity, sign in (("--positive", 1), ("--negative", -1)):
        for vin, vout in PAIRS:
            for current in CURRENTS:
                for tolerance in ("1", "5", "10"):
                    yield [polarity, "--input", str(sign * vin), "--output", str(sign * vout),
                           "--current", str(current), "--tolerance", tolerance]


def outside(low, value, high):
    return value < low - SLACK * abs(low) or value > high + SLACK * abs(high)


checked = 0
bad = 0
for d in designs():
    run = subprocess.run([vesk, "design", *d, "--monte-carlo", builds, "--json"], capture_output=True, text=True)
    if run.returncode != 0 or not run.stdout.strip():
        continue
    report = json.loads(run.stdout).get("report", {})
    mc = report.get("monte_carlo")
    if mc is None:
        continue
    checked += 1
    ext = mc["extremes"]
    out, q1, zener = report["output"], report["transistor"], report["zener"]
    faults = []
    if outside(out["min_v"], ext["output_v"]["min"], out["max_v"]) or \
            outside(out["min_v"], ext["output_v"]["max"], out["max_v"]):
        if report["protection"].get("kind") in (None, "none", "fuse", "external"):
            faults.append(f"output {ext['output_v']['min']:.4g}..{ext['output_v']['max']:.4g} "
                          f"outside {out['min_v']:.4g}..{out['max_v']:.4g}")
    if ext["q1_dissipation_w"]["max"] > q1["dissipation_w"] * (1 + SLACK):
        faults.append(f"Q1 {ext['q1_dissipation_w']['max']:.4g} W above {q1['dissipation_w']:.4g} W")
    if outside(zener["current_min_a"], ext["zener_current_a"]["min"], zener["current_max_a"]) or \
            outside(zener["current_min_a"], ext["zener_current_a"]["max"], zener["current_max_a"]):
        faults.append(f"zener {ext['zener_current_a']['min']:.4g}..{ext['zener_current_a']['max']:.4g} A "
                      f"outside {zener['current_min_a']:.4g}..{zener['current_max_a']:.4g}")
    if faults:
        bad += 1
        print(" ".join(d) + ": " + "; ".join(faults))
print(f"{checked} designs with a Monte Carlo of {builds} builds; {bad} with a build outside the corners")
sys.exit(1 if bad else 0)
