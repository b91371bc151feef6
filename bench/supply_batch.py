#!/usr/bin/env python3
"""The supply's computed figures against ngspice over a batch of designs.

Runs `vesk design ... --mains ... --report --simulate --json` for every design
of the batch (both mains, bridge and centre tap, silicon and Schottky, loads
from 10 mA to 5 A, both polarities, the input picked or given) and sets the
report's figures beside the simulated ones:

  output ripple   computed at nominal mains against the simulated, within 10 %
  reservoir       the ripple the report works with (low mains, C0 at -20 %)
                  against the simulated nominal circuit: conservative and
                  within 35 %; like for like (same mains, same C0) as well
  secondary rms   computed against simulated, within 15 %
  trough          no design the report passes (no DROPOUT warning) whose
                  simulated trough at low mains falls below its stated dropout

Usage: python3 bench/supply_batch.py [path/to/vesk] [--jobs N] [--quick]
Every process gets a private HOME and temporary folder, removed at the end.
Exit status 1 when a criterion fails.
"""

import concurrent.futures
import json
import os
import shutil
import subprocess
import sys
import tempfile


def designs(quick):
    out = []
    loads = [0.01, 0.05, 0.2, 0.5, 1, 2, 5]
    outputs = [5, 12, 24]
    for mains in ["230/50", "120/60"]:
        for rect in ["bridge", "centre-tap"]:
            for polarity in ["positive", "negative"]:
                for vout in outputs:
                    for load in loads:
                        out.append(dict(mains=mains, rect=rect, diode="silicon", polarity=polarity,
                                        output=vout, current=load, input=None))
    # Schottky at the low voltages they are made for, and inputs given.
    for mains in ["230/50", "120/60"]:
        for load in [0.1, 1, 3]:
            out.append(dict(mains=mains, rect="bridge", diode="schottky", polarity="positive",
                            output=5, current=load, input=None))
        for vin, vout, load in [(12, 5, 0.5), (20, 12, 1), (30, 15, 0.2), (16, 9, 2)]:
            out.append(dict(mains=mains, rect="bridge", diode="silicon", polarity="positive",
                            output=vout, current=load, input=vin))
    return out[::7] if quick else out


def run(vesk, d, env):
    sign = "-" if d["polarity"] == "negative" else ""
    args = [vesk, "design", "--" + d["polarity"], "--output", sign + str(d["output"]),
            "--current", str(d["current"]), "--mains", d["mains"], "--rectifier", d["rect"],
            "--diode", d["diode"], "--report", "--simulate", "--json"]
    if d["input"] is not None:
        args += ["--input", sign + str(d["input"])]
    p = subprocess.run(args, capture_output=True, text=True, env=env, timeout=120)
    try:
        return d, json.loads(p.stdout), p.stderr
    except json.JSONDecodeError:
        return d, None, p.stderr


def main():
    argv = sys.argv[1:]
    quick = "--quick" in argv
    jobs = 6
    if "--jobs" in argv:
        jobs = int(argv[argv.index("--jobs") + 1])
    paths = [a for a in argv if not a.startswith("--") and not a.isdigit()]
    vesk = os.path.abspath(paths[0] if paths else "build/dev/bin/vesk")
    scratch = tempfile.mkdtemp(prefix="vesk-supply-batch-")
    env = dict(os.environ, HOME=scratch, TMPDIR=scratch, XDG_CONFIG_HOME=scratch,
               XDG_CACHE_HOME=scratch, XDG_DATA_HOME=scratch, XDG_STATE_HOME=scratch,
               XDG_RUNTIME_DIR=scratch)
    try:
        with concurrent.futures.ThreadPoolExecutor(jobs) as pool:
            results = list(pool.map(lambda d: run(vesk, d, env), designs(quick)))
    finally:
        shutil.rmtree(scratch, ignore_errors=True)

    rows, failures, skipped = [], [], []
    for d, out, err in results:
        name = "{mains} {rect} {diode} {polarity} {output} V {current} A in {input}".format(**d)
        sim = (out or {}).get("simulation", {}).get("ripple", {})
        if not out or "nominal" not in sim or "low_mains" not in sim:
            skipped.append((name, err.strip().splitlines()[-1:] if err else "no simulation"))
            continue
        rep = out["report"]
        nom, low = sim["nominal"], sim["low_mains"]
        codes = [w["code"] for w in rep["warnings"]]
        # A regulator that does not regulate draws less than its full load:
        # the supply's figures assume the load it was designed for.
        regulates = "DROPOUT" not in codes and "OUTPUT_RANGE" not in codes
        stated = rep["supply"]["reservoir"]["ripple_pp_max_v"]
        row = dict(
            name=name,
            out_ripple=nom["computed"]["output_pp_v"] / nom["simulated"]["output_pp_v"] - 1,
            res_like=nom["computed"]["ripple_pp_v"] / nom["simulated"]["ripple_pp_v"] - 1,
            res_stated=stated / nom["simulated"]["ripple_pp_v"] - 1,
            rms=nom["computed"]["secondary_rms_a"] / nom["simulated"]["secondary_rms_a"] - 1,
            trough_margin=low["simulated"]["trough_v"] - sim["dropout_v"],
            dropout_warned="DROPOUT" in codes,
            regulates=regulates,
        )
        rows.append(row)
        problems = []
        if row["trough_margin"] < 0 and not row["dropout_warned"]:
            problems.append("simulated trough %.2f V below the dropout, not warned" % row["trough_margin"])
        if not regulates:
            if problems:
                failures.append((name, problems))
            continue
        if abs(row["out_ripple"]) > 0.10:
            problems.append("output ripple %+.1f %%" % (100 * row["out_ripple"]))
        if not 0 <= row["res_stated"] <= 0.35:
            problems.append("stated reservoir ripple %+.1f %%" % (100 * row["res_stated"]))
        if abs(row["rms"]) > 0.15:
            problems.append("secondary rms %+.1f %%" % (100 * row["rms"]))
        if problems:
            failures.append((name, problems))

    compared = [r for r in rows if r["regulates"]]

    def spread(key):
        values = [r[key] for r in compared]
        return "%+.1f %% to %+.1f %% (mean %+.1f %%)" % (
            100 * min(values), 100 * max(values), 100 * sum(values) / len(values))

    print("designs simulated: %d (skipped %d); regulating, compared: %d" % (len(rows), len(skipped), len(compared)))
    if compared:
        print("output ripple, computed / simulated - 1:         " + spread("out_ripple"))
        print("reservoir ripple like for like:                  " + spread("res_like"))
        print("reservoir ripple stated (low mains, C0 -20 %):   " + spread("res_stated"))
        print("secondary rms current:                           " + spread("rms"))
        print("designs with a DROPOUT warning:                  %d" % sum(r["dropout_warned"] for r in rows))
        print("simulated troughs below the dropout, unwarned:   %d" %
              sum(r["trough_margin"] < 0 and not r["dropout_warned"] for r in rows))
    for name, why in skipped:
        print("skipped: %s: %s" % (name, why))
    for name, problems in failures:
        print("FAIL: %s: %s" % (name, "; ".join(problems)))
    print("%d passed, %d failed" % (len(rows) - len(failures), len(failures)))
    return 1 if failures or not compared else 0


if __name__ == "__main__":
    sys.exit(main())
