#!/usr/bin/env python3
"""Fixtures of the fit tests, made once with numpy and scipy.

For each model: one series of NT occasions simulated from the known model
(data file <name>.dat, one occasion per line), and a reference file
<name>.ref with one line per free parameter:
    kind i j l  true  scipy  se
kind L (loading i, j), A / B (weight of lag l, row i, column j),
E (unique variance i), R / X (specific AR coefficient / variance i).
scipy: the ordinary least-squares estimate on the lagged correlations of the
same data (scipy.optimize.least_squares, Psi diagonal solved from the unit
factor variances), an estimator written apart from the program.
se: the standard deviation of that estimate over REPS further series.
Also exact_<name>.cor: the lagged correlation matrices (lags 0..NLAG) that
the true model implies, for the exact-fit test.
Also no_improvement.dat: 60 occasions of a two-factor ARMA(1,1) model with
random weights (seed 3), a short noisy series on which a fit with NSTOPGN = 0
meets an accepted step that does not lower the best penalised SSR.
Run:  /usr/bin/python3 make_fit_fixtures.py   (rewrites every file here)
"""
import numpy as np
from scipy.linalg import solve_discrete_lyapunov
from scipy.optimize import least_squares

NT = 3000
NLAG = 3
REPS = 30
BURN = 500


def model_defs():
    m = {}
    m["ar1_one_factor"] = dict(
        lam=np.array([[0.8], [0.7], [0.6], [0.5]]), A=np.array([[0.6]]), B=None, spear=False)
    m["var1_two_factor"] = dict(
        lam=np.array([[0.8, 0], [0.7, 0], [0.6, 0], [0, 0.8], [0, 0.7], [0, 0.6]]),
        A=np.array([[0.5, 0.2], [0.1, 0.4]]), B=None, spear=False, full_A=True)
    m["arma11_two_factor"] = dict(
        lam=np.array([[0.8, 0], [0.7, 0], [0.6, 0], [0, 0.8], [0, 0.7], [0, 0.6]]),
        A=np.array([[0.6, 0], [0, 0.5]]), B=np.array([[0.3, 0], [0, 0.4]]), spear=False)
    m["spear_one_factor"] = dict(
        lam=np.array([[0.8], [0.7], [0.7], [0.6]]), A=np.array([[0.5]]), B=None, spear=True,
        rho=np.array([0.6, 0.5, 0.4, 0.7]), xi=np.array([0.15, 0.2, 0.25, 0.2]))
    return m


def factor_q(A, B, Psi):
    Q = Psi.copy()
    if B is not None:
        Q = Q + B @ Psi @ B.T + A @ Psi @ B.T + B @ Psi @ A.T
    return Q


def phi_of(A, B, Psi, K):
    P0 = solve_discrete_lyapunov(A, factor_q(A, B, Psi))
    phis = [P0]
    P1 = A @ P0 + (B @ Psi if B is not None else 0.0)
    phis.append(P1)
    for _ in range(2, K + 1):
        phis.append(A @ phis[-1])
    return phis


def unit_psi(A, B):
    """Diagonal Psi giving unit factor variances."""
    m = A.shape[0]
    M = np.zeros((m, m))
    for j in range(m):
        E = np.zeros((m, m))
        E[j, j] = 1.0
        M[:, j] = np.diag(solve_discrete_lyapunov(A, factor_q(A, B, E)))
    return np.diag(np.linalg.solve(M, np.ones(m)))


def implied(lam, A, B, eps, rho, xi, K):
    Psi = unit_psi(A, B)
    phis = phi_of(A, B, Psi, K)
    out = []
    for k in range(K + 1):
        S = lam @ phis[k] @ lam.T
        if k == 0:
            S = S + np.diag(eps)
        if xi is not None:
            S = S + np.diag(rho ** k * xi)
        out.append(S)
    return out


def true_eps(d):
    lam = d["lam"]
    com = np.sum(lam ** 2, axis=1)
    if d["spear"]:
        return 1.0 - com - d["xi"]
    return 1.0 - com


def simulate(d, rng, nt):
    lam, A, B = d["lam"], d["A"], d["B"]
    p, m = lam.shape
    Psi = unit_psi(A, B)
    Lc = np.linalg.cholesky(Psi)
    n = nt + BURN
    z = rng.standard_normal((n, m)) @ Lc.T
    f = np.zeros((n, m))
    for t in range(1, n):
        f[t] = A @ f[t - 1] + z[t] + (B @ z[t - 1] if B is not None else 0.0)
    eps = true_eps(d)
    y = f @ lam.T + rng.standard_normal((n, p)) * np.sqrt(eps)
    if d["spear"]:
        s = np.zeros((n, p))
        sd = np.sqrt(d["xi"] * (1 - d["rho"] ** 2))
        for t in range(1, n):
            s[t] = d["rho"] * s[t - 1] + rng.standard_normal(p) * sd
        s[0] = rng.standard_normal(p) * np.sqrt(d["xi"])
        y = y + s
    return y[BURN:]


def lagged_correlations(y, K):
    nt = y.shape[0]
    x = y - y.mean(axis=0)
    sd = np.sqrt((x ** 2).sum(axis=0) / nt)
    out = []
    for k in range(K + 1):
        C = x[k:].T @ x[: nt - k] / nt  # later occasion in the row
        out.append(C / np.outer(sd, sd))
    return out


def free_layout(d):
    lam = d["lam"]
    p, m = lam.shape
    names = []
    for j in range(m):
        for i in range(p):
            if lam[i, j] != 0:
                names.append(("L", i + 1, j + 1, 0))
    for i in range(m):
        for j in range(m):
            if d.get("full_A") or i == j:
                names.append(("A", i + 1, j + 1, 1))
    if d["B"] is not None:
        for i in range(m):
            names.append(("B", i + 1, i + 1, 1))
    for i in range(p):
        names.append(("E", i + 1, 0, 0))
    if d["spear"]:
        for i in range(p):
            names.append(("R", i + 1, 0, 0))
        for i in range(p):
            names.append(("X", i + 1, 0, 0))
    return names


def unpack(d, names, theta):
    p, m = d["lam"].shape
    lam = np.zeros((p, m))
    A = np.zeros((m, m))
    B = np.zeros((m, m)) if d["B"] is not None else None
    eps = np.zeros(p)
    rho = np.zeros(p) if d["spear"] else None
    xi = np.zeros(p) if d["spear"] else None
    for (kind, i, j, _), v in zip(names, theta):
        if kind == "L": lam[i - 1, j - 1] = v
        elif kind == "A": A[i - 1, j - 1] = v
        elif kind == "B": B[i - 1, j - 1] = v
        elif kind == "E": eps[i - 1] = v
        elif kind == "R": rho[i - 1] = v
        elif kind == "X": xi[i - 1] = v
    return lam, A, B, eps, rho, xi


def truth(d, names):
    vals = []
    for kind, i, j, _ in names:
        if kind == "L": vals.append(d["lam"][i - 1, j - 1])
        elif kind == "A": vals.append(d["A"][i - 1, j - 1])
        elif kind == "B": vals.append(d["B"][i - 1, j - 1])
        elif kind == "E": vals.append(true_eps(d)[i - 1])
        elif kind == "R": vals.append(d["rho"][i - 1])
        elif kind == "X": vals.append(d["xi"][i - 1])
    return np.array(vals)


def fit(d, names, S, start):
    def resid(theta):
        lam, A, B, eps, rho, xi = unpack(d, names, theta)
        if np.max(np.abs(np.linalg.eigvals(A))) >= 0.999:
            return np.full(len(S) * S[0].size, 10.0)
        imp = implied(lam, A, B, eps, rho, xi, NLAG)
        return np.concatenate([(S[k] - imp[k]).ravel() for k in range(NLAG + 1)])
    lo = [0.0 if k == "E" or k == "X" else (0.001 if k == "R" else -np.inf) for k, *_ in names]
    hi = [1.0 if k in ("E", "X", "R") else np.inf for k, *_ in names]
    r = least_squares(resid, start, bounds=(lo, hi), xtol=1e-14, ftol=1e-14, gtol=1e-14)
    return r.x


def no_improvement_series():
    rng = np.random.default_rng(3)
    nt, p, m = 60, 6, 2
    lam = np.zeros((p, m))
    lam[:3, 0] = rng.uniform(0.3, 0.8, 3)
    lam[3:, 1] = rng.uniform(0.3, 0.8, 3)
    A = np.diag(rng.uniform(0.2, 0.7, 2))
    B = np.diag(rng.uniform(0.1, 0.5, 2))
    n = nt + 200
    z = rng.standard_normal((n, m))
    f = np.zeros((n, m))
    for t in range(1, n):
        f[t] = A @ f[t - 1] + z[t] + B @ z[t - 1]
    y = (f @ lam.T)[200:] + rng.standard_normal((nt, p))
    np.savetxt("no_improvement.dat", y, fmt="%.5f")


def main():
    no_improvement_series()
    rng = np.random.default_rng(20261221)
    for name, d in model_defs().items():
        names = free_layout(d)
        true = truth(d, names)
        y = simulate(d, rng, NT)
        est = fit(d, names, lagged_correlations(y, NLAG), true)
        reps = []
        for _ in range(REPS):
            reps.append(fit(d, names, lagged_correlations(simulate(d, rng, NT), NLAG), true))
        se = np.std(np.array(reps), axis=0, ddof=1)
        np.savetxt(f"{name}.dat", y, fmt="%10.6f")
        with open(f"{name}.ref", "w") as out:
            for (kind, i, j, l), t, e, s in zip(names, true, est, se):
                out.write(f"{kind} {i} {j} {l} {t:.10f} {e:.10f} {s:.10f}\n")
        lam, A, B, eps, rho, xi = unpack(d, names, true)
        exact = implied(lam, A, B, eps, rho, xi, NLAG)
        with open(f"exact_{name}.cor", "w") as out:
            for k in range(NLAG + 1):
                for row in exact[k]:
                    out.write(" ".join(f"{v:.15f}" for v in row) + "\n")
        print(name, "dist/se:", np.round((est - true) / se, 2))


if __name__ == "__main__":
    main()
