"""The whole bootstrap of the standard problem, ours against what a Python user
would run instead: statsmodels' DynamicFactorMQ refitted to every replicate.

Standard problem: 6 variables, 2 factors (simple-structure loadings), VAR(1)
factors, NT 200; ours fits NLAG 2 and draws BNUMBER parametric samples, then
refits each. statsmodels: one block of 2 factors with VAR(1) dynamics
(DynamicFactorMQ(factors=2, factor_orders=1), no idiosyncratic AR), fitted to
the data, then BNUMBER replicates simulated from the fit and each refitted from
a warm start (start_params = the fit's parameters). Everything single-threaded
and timed in this one run.

Run: /usr/bin/python3 bench/statsmodels_comparison.py build/corvantide [--bnumber 1000]
     [--statsmodels-replicates N]   (fewer refits, the time scaled up to BNUMBER)
"""
import os

for variable in ("OMP_NUM_THREADS", "OPENBLAS_NUM_THREADS", "MKL_NUM_THREADS"):
    os.environ[variable] = "1"

import argparse  # noqa: E402
import subprocess  # noqa: E402
import sys  # noqa: E402
import tempfile  # noqa: E402
import time  # noqa: E402
import warnings  # noqa: E402

import numpy as np  # noqa: E402

from standard_problem import M, simulate  # noqa: E402

NT = 200


def specification(x, bnumber):
    lines = ["TITLE = Bootstrap of the standard problem;",
             f"OPTIONS = DATA=RAW, TYPE=2, MV=6, NF=2, NAR=1, NLAG=2, NT={NT}, NSUB=1, BNUMBER={bnumber}, "
             "RSEED=7, KILLFILE=1;",
             "LAMBDA =", "? 0", "? 0", "? 0", "0 ?", "0 ?", "0 ?",
             "AR1 =", "*0.4 *0", "*0 *0.4", "PSI =", "?", "? ?", "***"]
    lines += [" ".join(f"{v:.6f}" for v in row) for row in x]
    return "\n".join(lines) + "\n"


def time_ours(binary, x, bnumber):
    with tempfile.TemporaryDirectory() as d:
        with open(os.path.join(d, "std.inp"), "w") as f:
            f.write(specification(x, bnumber))
        start = time.perf_counter()
        result = subprocess.run([binary], input=b"std.inp\nstd.out\n", cwd=d, capture_output=True)
        elapsed = time.perf_counter() - start
        if result.returncode != 0:
            sys.exit(result.stdout.decode()[-2000:])
    return elapsed


def time_statsmodels(x, replicates):
    from statsmodels.tsa.statespace.dynamic_factor_mq import DynamicFactorMQ
    warnings.simplefilter("ignore")
    start = time.perf_counter()
    fitted = DynamicFactorMQ(x, factors=M, factor_orders=1, idiosyncratic_ar1=False).fit(disp=False)
    first = time.perf_counter() - start
    start = time.perf_counter()
    samples = [np.asarray(fitted.simulate(NT)) for _ in range(replicates)]
    simulation = time.perf_counter() - start
    start = time.perf_counter()
    for sample in samples:
        DynamicFactorMQ(sample, factors=M, factor_orders=1, idiosyncratic_ar1=False).fit(
            start_params=fitted.params, disp=False)
    refits = time.perf_counter() - start
    return first, simulation, refits


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("binary")
    parser.add_argument("--bnumber", type=int, default=1000)
    parser.add_argument("--statsmodels-replicates", type=int, default=None)
    args = parser.parse_args()
    binary = os.path.abspath(args.binary)
    x = simulate(np.random.default_rng(20261226), NT)

    ours = time_ours(binary, x, args.bnumber)
    fixed = time_ours(binary, x, 5)  # the observed-data fit and a minimal bootstrap
    replicates = args.statsmodels_replicates or args.bnumber
    first, simulation, refits = time_statsmodels(x, replicates)
    scale = args.bnumber / replicates
    theirs = first + (simulation + refits) * scale

    print(f"ours, whole run, BNUMBER {args.bnumber}: {ours:.3f} s "
          f"({1000 * (ours - fixed) / (args.bnumber - 5):.3f} ms per replicate; a run with BNUMBER 5: {fixed:.3f} s)")
    print(f"statsmodels DynamicFactorMQ: first fit {first:.3f} s, {replicates} simulations {simulation:.3f} s, "
          f"{replicates} warm-started refits {refits:.3f} s ({1000 * refits / replicates:.1f} ms per refit)")
    if scale != 1:
        print(f"statsmodels scaled to {args.bnumber} replicates: {theirs:.1f} s")
    print(f"statsmodels / ours: {theirs / ours:.1f} times")


if __name__ == "__main__":
    main()
