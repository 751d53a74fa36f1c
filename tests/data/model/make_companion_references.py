#!/usr/bin/python3
"""Largest eigenvalue moduli of companion matrices, made once with numpy.

Each case: weights W (k, m, m), lag first, written column-major (lag fastest),
and the largest |eigenvalue| of the companion matrix [W_1 I 0; W_2 0 I; W_3 0 0]
computed by numpy.linalg.eigvals.
Run: /usr/bin/python3 make_companion_references.py > companion_references.txt
"""
import numpy as np

rng = np.random.default_rng(20261221)


def companion(W):
    k, m, _ = W.shape
    n = k * m
    C = np.zeros((n, n))
    C[: n - m, m:] = np.eye(n - m)
    for i in range(k):
        C[i * m:(i + 1) * m, :m] = W[i]
    return C


cases = {
    "lags3m2": rng.uniform(-0.6, 0.6, size=(3, 2, 2)),
    "lags2m3": rng.uniform(-0.9, 0.9, size=(2, 3, 3)),
    "lags1m4": rng.uniform(-0.7, 0.7, size=(1, 4, 4)),
}
for name, W in cases.items():
    k, m, _ = W.shape
    print(name + ".sizes", 2, float(k), float(m))
    print(name + ".W", W.size, " ".join(repr(float(v)) for v in W.ravel(order="F")))
    print(name + ".modulus", 1, repr(float(max(abs(np.linalg.eigvals(companion(W)))))))
