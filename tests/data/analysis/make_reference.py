# Writes the fixtures of the analysis tests: two individuals' raw series
# (NT = 40 occasions of 3 variables, a seeded AR(1) factor plus noise), their
# lagged correlation matrices computed here with numpy (lags 0..3, divisor
# NT at every lag, the later occasion indexing the row), and the smallest
# eigenvalue of each individual's block-Toeplitz matrix of lags 0..2.
# Run once with /usr/bin/python3; the tests read the files it writes.
import numpy as np

rng = np.random.default_rng(20261221)
NT, MV, K, L = 40, 3, 3, 2


def series():
    f = np.zeros(NT)
    for t in range(1, NT):
        f[t] = 0.6 * f[t - 1] + rng.normal()
    return np.outer(f, [0.8, 0.7, 0.6]) + rng.normal(size=(NT, MV)) * 0.6 + [1.0, 2.0, -1.0]


def lagged_correlations(x):
    c = x - x.mean(axis=0)
    cov = [sum(np.outer(c[t + v], c[t]) for t in range(NT - v)) / NT for v in range(K + 1)]
    sd = np.sqrt(np.diag(cov[0]))
    return [m / np.outer(sd, sd) for m in cov], x.mean(axis=0), sd


def smallest_block_toeplitz(r, lags):
    n = (lags + 1) * MV
    T = np.zeros((n, n))
    for a in range(lags + 1):
        for b in range(lags + 1):
            T[a * MV:(a + 1) * MV, b * MV:(b + 1) * MV] = r[b - a] if b >= a else r[a - b].T
    w = np.linalg.eigvalsh(T)
    return w[0], int((w < 0).sum())


with open("raw_two_individuals.txt", "w") as raw, open("cor_two_individuals.txt", "w") as cor, \
        open("reference_values.txt", "w") as ref:
    for s in range(2):
        x = series()
        for row in x:
            raw.write(" ".join(f"{v:.10f}" for v in row) + "\n")
        r, mean, sd = lagged_correlations(x)
        for m in r:
            for row in m:
                cor.write(" ".join(f"{v:.15f}" for v in row) + "\n")
        e, neg = smallest_block_toeplitz(r, L)
        ref.write(f"individual {s + 1} mean " + " ".join(f"{v:.12f}" for v in mean) + "\n")
        ref.write(f"individual {s + 1} sd " + " ".join(f"{v:.12f}" for v in sd) + "\n")
        ref.write(f"individual {s + 1} smallest_eigenvalue {e:.12e} negative {neg}\n")
