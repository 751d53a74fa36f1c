"""Are the bootstrap standard deviations right? A one-off experiment, not a test.

On the standard problem (6 variables, 2 factors with simple-structure
loadings, VAR(1) factors, NLAG 2) with known parameters, compare for every
free loading and AR weight:
  - the standard deviation of the estimates over BNUMBER bootstrap replicates
    of one simulated data set (parametric, or moving blocks), and
  - the standard deviation of the estimates over as many independent simulated
    data sets of the same length (one run with ISAMPLE data sets).
Prints the ratio per parameter and the mean absolute deviation of the ratios
from 1, for several seeds of the one data set.

Run: /usr/bin/python3 bench/bootstrap_sd_check.py build/corvantide
     [--kind pb|mbb] [--nt 300] [--replicates 200] [--datasets 3] [--options "MBBOPT=2"]
"""
import argparse
import os
import struct
import subprocess
import sys
import tempfile

import numpy as np

from standard_problem import M, P, simulate


def specification(options, datasets):
    lines = ["TITLE = Bootstrap standard deviations;",
             "OPTIONS = DATA=RAW, TYPE=2, MV=6, NF=2, NAR=1, NLAG=2, NSUB=1, KILLFILE=0, PRINT=1, " + options + ";",
             "LAMBDA =", "? 0", "? 0", "? 0", "0 ?", "0 ?", "0 ?",
             "AR1 =", "*0.4 *0", "*0 *0.4",
             "PSI =", "?", "? ?", "***"]
    for x in datasets:
        lines += [" ".join(f"{v:.6f}" for v in row) for row in x]
    return "\n".join(lines) + "\n"


def fit_results(path):
    """Loadings (6 free) and AR weights (4) of every fit-result record."""
    data = open(path, "rb").read()
    out, pos = [], 0
    while pos < len(data):
        n = struct.unpack_from("<I", data, pos)[0]
        rec = data[pos + 4:pos + 4 + n]
        pos += n + 8
        values = struct.unpack_from("<%dd" % ((n - 36) // 8), rec, 36)
        load = np.array(values[1:1 + P * M]).reshape(M, P).T  # column-major
        off = 1 + P * M + P + M * M
        a = np.array(values[off:off + M * M]).reshape(M, M).T
        out.append(np.concatenate([load[:3, 0], load[3:, 1], a.flatten()]))
    return np.array(out)


def run(binary, directory, name, text):
    with open(os.path.join(directory, name + ".inp"), "w") as f:
        f.write(text)
    answers = f"{name}.inp\n{name}.out\n".encode()
    result = subprocess.run([binary], input=answers, cwd=directory, capture_output=True)
    if result.returncode != 0:
        sys.exit(f"run {name} failed:\n{result.stdout.decode()[-2000:]}")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("binary")
    parser.add_argument("--kind", choices=["pb", "mbb"], default="pb")
    parser.add_argument("--nt", type=int, default=300)
    parser.add_argument("--replicates", type=int, default=200)
    parser.add_argument("--datasets", type=int, default=3)
    parser.add_argument("--options", default="", help="more options of the bootstrap runs")
    args = parser.parse_args()
    binary = os.path.abspath(args.binary)
    names = ["L11", "L21", "L31", "L42", "L52", "L62", "A11", "A21", "A12", "A22"]
    rng = np.random.default_rng(20261226)
    with tempfile.TemporaryDirectory() as d:
        independent = [simulate(rng, args.nt) for _ in range(args.replicates)]
        run(binary, d, "mc", specification(f"NT={args.nt}, ISAMPLE={args.replicates}, BNUMBER=5, RSEED=1", independent))
        sd_mc = fit_results(os.path.join(d, "mc.spb")).std(axis=0, ddof=1)
        boot = "BOOTTYPE=MBB" if args.kind == "mbb" else "BOOTTYPE=PB"
        if args.options:
            boot += ", " + args.options
        deviations = []
        for k in range(args.datasets):
            x = simulate(rng, args.nt)
            run(binary, d, "boot", specification(f"NT={args.nt}, BNUMBER={args.replicates}, RSEED={11 + k}, {boot}", [x]))
            sd_boot = fit_results(os.path.join(d, "boot.bpb")).std(axis=0, ddof=1)
            ratio = sd_boot / sd_mc
            deviations.append(np.abs(ratio - 1).mean())
            print(f"data set {k + 1}: ratio bootstrap SD / Monte Carlo SD")
            print("  " + "  ".join(f"{n} {r:.3f}" for n, r in zip(names, ratio)))
            print(f"  mean |ratio - 1| = {deviations[-1]:.3f}")
        print("Monte Carlo SDs: " + "  ".join(f"{n} {s:.4f}" for n, s in zip(names, sd_mc)))
        print(f"{args.kind}, NT {args.nt}, {args.replicates} replicates: mean |ratio - 1| over data sets "
              f"{np.mean(deviations):.3f} (each: " + ", ".join(f"{v:.3f}" for v in deviations) + ")")


if __name__ == "__main__":
    main()
