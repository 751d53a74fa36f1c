#!/usr/bin/python3
"""Reference solutions of the least-squares factor analysis, made once with
Debian's python3-scipy and committed beside this script:

    /usr/bin/python3 uls_reference.py

For each correlation matrix it minimises F(Psi) = 1/2 sum of squares of the
p - m smallest eigenvalues of R - Psi with scipy's L-BFGS-B (bounds 0..100,
analytic gradient), independently of the program's Newton iteration, and
writes one fixture file: p m, the packed R (lower triangle row by row), the
SMCs, the unique variances and the loadings (p rows of m values; the columns
reflected to non-negative sums)."""
import numpy as np
from scipy.optimize import minimize


def uls(R, m):
    p = R.shape[0]

    def f(psi):
        g, v = np.linalg.eigh(R - np.diag(psi))  # ascending
        small = g[: p - m]
        grad = -(v[:, : p - m] ** 2) @ small
        return 0.5 * np.sum(small ** 2), grad

    best = None
    for start in (0.5 * np.ones(p), 1 / np.diag(np.linalg.inv(R))):
        r = minimize(f, start, jac=True, method="L-BFGS-B", bounds=[(0, 100)] * p,
                     options={"ftol": 1e-20, "gtol": 1e-14, "maxiter": 100000, "maxcor": 50})
        if best is None or r.fun < best.fun:
            best = r
    psi = best.x
    g, v = np.linalg.eigh(R - np.diag(psi))
    order = np.argsort(g)[::-1][:m]
    L = v[:, order] * np.sqrt(g[order])
    L = L * np.where(L.sum(axis=0) < 0, -1.0, 1.0)
    return psi, L, best


def perturbed(L, seed, size):
    R = L @ L.T
    R = R + np.diag(1 - np.diag(R))
    rng = np.random.default_rng(seed)
    E = rng.uniform(-size, size, R.shape)
    E = (E + E.T) / 2
    np.fill_diagonal(E, 0)
    return R + E


cases = {
    "four_one": (perturbed(np.array([[0.8], [0.7], [0.6], [0.5]]), 1, 0.04), 1),
    "nine_three": (perturbed(np.array([
        [0.7, 0.1, 0.0], [0.6, 0.0, 0.2], [0.8, 0.1, 0.1],
        [0.1, 0.7, 0.0], [0.0, 0.6, 0.1], [0.2, 0.8, 0.0],
        [0.0, 0.1, 0.7], [0.1, 0.0, 0.6], [0.1, 0.2, 0.5]]), 2, 0.05), 3),
    "near_heywood": (perturbed(np.array([[0.99], [0.8], [0.75], [0.6], [0.55]]), 3, 0.02), 1),
}

for name, (R, m) in cases.items():
    p = R.shape[0]
    psi, L, res = uls(R, m)
    assert np.max(np.abs(res.jac)) < 1e-9, res  # stationary to far below the tests' 1e-5
    assert np.all(psi > 1e-3), psi  # interior solutions only
    smc = 1 - 1 / np.diag(np.linalg.inv(R))
    with open(f"{name}.txt", "w") as out:
        out.write(f"{p} {m}\n")
        out.write(" ".join(repr(R[i, j]) for i in range(p) for j in range(i + 1)) + "\n")
        out.write(" ".join(repr(x) for x in smc) + "\n")
        out.write(" ".join(repr(x) for x in psi) + "\n")
        for i in range(p):
            out.write(" ".join(repr(x) for x in L[i]) + "\n")
    print(name, "F =", res.fun, "max|grad| =", np.max(np.abs(res.jac)), "psi =", psi)
