"""Raw data for the program runs of tests/bootstrap/samples/bootstrap_runs_test.cc.

worked_example_data.txt: two data sets of three individuals, 100 occasions of
four variables each, in the order the program reads them (data set 1:
individuals 1, 2, 3; then data set 2). Every individual follows one AR(1)
factor (weight 0.5, unit shock variance), loadings 0.7, unique variances
0.51, started from its stationary distribution.

Run: /usr/bin/python3 make_run_fixtures.py (writes the file beside itself).
"""
import os
import numpy as np

rng = np.random.default_rng(20261226)
rows = []
for dataset in range(2):
    for individual in range(3):
        f = np.zeros(100)
        f[0] = rng.normal() / np.sqrt(1 - 0.25)
        for t in range(1, 100):
            f[t] = 0.5 * f[t - 1] + rng.normal()
        x = 0.7 * f[:, None] + np.sqrt(0.51) * rng.normal(size=(100, 4))
        rows.extend(x)
path = os.path.join(os.path.dirname(os.path.abspath(__file__)), "worked_example_data.txt")
with open(path, "w") as out:
    for row in rows:
        out.write(" ".join(f"{v:9.4f}" for v in row) + "\n")
