#!/usr/bin/python3
"""Writes the example specification files of examples/ with simulated data.

Each data set is simulated from a dynamic factor model: factors follow a
vector ARMA process driven by normal shocks, are scaled to unit variance,
and every manifest variable is a loading times its factor plus normal
unique noise that brings its variance to 1. Run from anywhere:

    /usr/bin/python3 examples/tools/make_examples.py

The seed below fixes every data set, so the files are reproduced exactly.
"""
import os

import numpy as np

SEED = 20261221
NT = 200
BURN_IN = 500
HERE = os.path.dirname(os.path.abspath(__file__))
EXAMPLES = os.path.dirname(HERE)


def ma_weights(ar, ma, nf, terms=2000):
    """Weights of the MA(infinity) form f_t = sum_j W_j z_{t-j}."""
    weights = [np.eye(nf)]
    for j in range(1, terms):
        w = ma[j - 1].copy() if j <= len(ma) else np.zeros((nf, nf))
        for k, a in enumerate(ar, start=1):
            if j - k >= 0:
                w = w + a @ weights[j - k]
        weights.append(w)
    return weights


def factor_sd(ar, ma, psi):
    nf = psi.shape[0]
    cov = sum(w @ psi @ w.T for w in ma_weights(ar, ma, nf))
    return np.sqrt(np.diag(cov))


def simulate_factors(rng, ar, ma, psi, nt):
    """A stationary VARMA series of nt occasions with unit variances."""
    nf = psi.shape[0]
    total = nt + BURN_IN
    z = rng.standard_normal((total, nf)) @ np.linalg.cholesky(psi).T
    f = np.zeros((total, nf))
    for t in range(total):
        value = z[t].copy()
        for k, a in enumerate(ar, start=1):
            if t - k >= 0:
                value += a @ f[t - k]
        for k, b in enumerate(ma, start=1):
            if t - k >= 0:
                value += b @ z[t - k]
        f[t] = value
    return f[BURN_IN:] / factor_sd(ar, ma, psi)


def simulate_manifest(rng, loadings, ar, ma, psi, nt):
    f = simulate_factors(rng, ar, ma, psi, nt)
    # Simple structure: each variable's common variance is its squared loading.
    unique_sd = np.sqrt(1.0 - (loadings ** 2).sum(axis=1))
    return f @ loadings.T + rng.standard_normal((nt, loadings.shape[0])) * unique_sd


def raw_block(x):
    return "".join(" ".join(f"{v:8.4f}" for v in row) + "\n" for row in x)


def ordinal_block(codes):
    return "".join(" ".join(str(v) for v in row) + "\n" for row in codes)


def lagged_correlation_block(x, nlag):
    """Lags 0..nlag, row after row: element (i, j) of lag k pairs variable i
    at occasion t + k with variable j at occasion t; divisor NT at every lag."""
    nt = x.shape[0]
    c = x - x.mean(axis=0)
    sd = np.sqrt((c * c).sum(axis=0) / nt)
    lines = []
    for k in range(nlag + 1):
        lag = c[k:].T @ c[:nt - k] / nt / np.outer(sd, sd)
        lines += [" ".join(f"{v:8.5f}" for v in row) for row in lag]
    return "\n".join(lines) + "\n"


def write(name, specification, data):
    with open(os.path.join(EXAMPLES, name), "w") as out:
        out.write(specification.lstrip("\n"))
        out.write(data)


def two_factor_loadings(first, second):
    lam = np.zeros((len(first) + len(second), 2))
    lam[:len(first), 0] = first
    lam[len(first):, 1] = second
    return lam


def main():
    rng = np.random.default_rng(SEED)

    # Exploratory model on raw series: two AR(1) factors with a cross-lag.
    lam = two_factor_loadings([0.8, 0.7, 0.6], [0.8, 0.7, 0.6])
    x = simulate_manifest(rng, lam, [np.array([[0.6, 0.2], [0.0, 0.5]])], [], np.eye(2), NT)
    write("exploratory_raw.inp", """
TITLE = Exploratory DFA of six simulated series; two AR(1) factors
OPTIONS = DATA=RAW, TYPE=1, MV=6, NF=2, NAR=1, NMA=0, NLAG=2, NT=200, NSUB=1,
OPTIONS = ROT=9, KAPPA=0.01, RTYPE=2, BNUMBER=50, RSEED=17, CITYPE=PERCENT, KILLFILE=0;
MNAMES = V1, V2, V3, V4, V5, V6;
***
""", raw_block(x))

    # Confirmatory ARMA(1,1) model: fixed, free and equal loadings in the
    # parenthesised syntax, AR weights and Psi in the compact one.
    lam = two_factor_loadings([0.7, 0.7, 0.6], [0.8, 0.6, 0.6])
    x = simulate_manifest(rng, lam, [np.diag([0.5, 0.4])], [np.diag([0.3, 0.2])], np.eye(2), NT)
    write("confirmatory_patterns.inp", """
TITLE = Confirmatory ARMA(1,1) DFA with fixed, free and equal parameters;
OPTIONS = DATA=RAW, TYPE=2, MV=6, NF=2, NAR=1, NMA=1, NLAG=2, NT=200, NSUB=1, BNUMBER=50, RSEED=23, KILLFILE=0;
MNAMES = CALM, CONTENT, RELAXED, ACTIVE, ALERT, AWAKE;
FNAMES = MOOD, ENERGY;
LOADINGS =
(1, 0.7) (0, 0)
(1, 0.7) (0, 0)
(*, 0.6) (0, 0)
(0, 0)   (*, *)
(0, 0)   (2, 0.6)
(0, 0)   (2, 0.6)
AR1 =
*0.5  0
0     *0.4
PARA:B1 =
(*, 0.3) (0, 0)
(0, 0)   (*, 0.2)
PSI =
?
0  ?
***
""", raw_block(x))

    # Ordinal series: one AR(1) factor, five categories per variable.
    lam = np.array([[0.8], [0.7], [0.7], [0.6]])
    x = simulate_manifest(rng, lam, [np.array([[0.6]])], [], np.eye(1), NT)
    codes = np.digitize(x, [-1.2, -0.4, 0.4, 1.2]) + 1
    write("ordinal_polychor.inp", """
TITLE = One-factor AR(1) model for four ordinal series (five categories);
OPTIONS = DATA=POLYCHOR, TYPE=2, MV=4, NF=1, NAR=1, NLAG=1, NT=200, NSUB=1, BNUMBER=50, RSEED=31, KILLFILE=0;
MNAMES = ITEM1, ITEM2, ITEM3, ITEM4;
FNAMES = TRAIT;
LAMBDA =
?
?
?
?
AR1 =
*0.5
***
""", ordinal_block(codes))

    # Lagged correlation matrices (lags 0..2) of one AR(2) factor.
    lam = np.array([[0.8], [0.7], [0.7], [0.6]])
    x = simulate_manifest(rng, lam, [np.array([[0.5]]), np.array([[0.2]])], [], np.eye(1), NT)
    write("lagged_cor.inp", """
TITLE = One-factor AR(2) model fitted to lagged correlation matrices;
OPTIONS = DATA=COR, TYPE=2, MV=4, NF=1, NAR=2, NLAG=2, NT=200, NSUB=1, BNUMBER=50, RSEED=41, KILLFILE=0;
MNAMES = X1, X2, X3, X4;
FNAMES = F;
LAMBDA =
*0.7
*0.7
*0.7
*0.7
AR1 =
*0.4
AR2 =
*0.1
***
""", lagged_correlation_block(x, 2))

    # Nested models: a diagonal AR matrix (model 1, the hypothesis, from
    # whose fit the parametric samples are drawn) against free cross-lags
    # (model 2); the statistic 1 - F2/F1 is the share of model 1's
    # discrepancy that the cross-lags remove.
    lam = two_factor_loadings([0.7, 0.7, 0.7], [0.7, 0.7, 0.7])
    x = simulate_manifest(rng, lam, [np.array([[0.5, 0.1], [0.0, 0.4]])], [], np.eye(2), NT)
    write("nested_models.inp", """
TITLE = Nested-model test: are the cross-lagged AR weights zero?;
OPTIONS = DATA=RAW, TYPE=2, MV=6, NF=2, NAR=1, NLAG=1, NT=200, NSUB=1,
OPTIONS = BNUMBER=50, RSEED=53, BOOTTEST=2, KILLFILE=0;
MNAMES = A1, A2, A3, B1, B2, B3;
FNAMES = FA, FB;
LAMBDA =
*0.7  0
*0.7  0
*0.7  0
0     *0.7
0     *0.7
0     *0.7
AR1 =
*0.5  0
0     *0.4
PSI =
?
0  ?
***
OPTIONS = DATA=COR, TYPE=2, MV=6, NF=2, NAR=1, NLAG=1, NT=200, NSUB=1;
MNAMES = A1, A2, A3, B1, B2, B3;
FNAMES = FA, FB;
LAMBDA =
*0.7  0
*0.7  0
*0.7  0
0     *0.7
0     *0.7
0     *0.7
AR1 =
*0.5  *0
*0    *0.4
PSI =
?
0  ?
***
""", raw_block(x))


if __name__ == "__main__":
    main()
