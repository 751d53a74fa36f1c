# Writes the fixtures of the tests of the rotated, identified and closing
# sections of an analysis. Run once with /usr/bin/python3 (numpy); the tests
# read the files it writes and need no Python.
#
# var1: two AR(1) factors with cross-lagged weights and simple-structure
#   loadings (three variables per factor, no cross-loadings), unit factor
#   variances, lag-0 factor correlation 0.3.
#   var1_population.cor  the lagged correlations the model implies, lags 0..2
#   var1_series.dat      3000 occasions simulated from it (seed 20261221)
#   var1.truth           the loadings, one row per variable
# arma11: two ARMA(1,1) factors, diagonal weights, correlated shocks.
#   arma11_population.cor the lagged correlations, lags 0..3
#   arma11.shocks        the correlated-shock representation: lag 0 and lag 1
#                        correlations (row by row) and the standard deviations
# singular_psi_population.cor: lags 0..2 of a two-factor model whose second
#   factor is the first one's previous value (A = [[0.5, 0], [1, 0]]), so that
#   its shock covariance is singular; the var1 loadings.
# ma_shock.ref: ma_shock_correlations of a two-factor MA(2) part with full
#   weights and correlated shocks: q, m, B_1, B_2, Psi (row by row), then the
#   correlations of lags 0..2 (row by row) and the standard deviations.
import numpy as np

rng = np.random.default_rng(20261221)


def lagged(L, phis, eps):
    out = []
    for k, phi in enumerate(phis):
        s = L @ phi @ L.T
        if k == 0:
            s = s + np.diag(eps)
        out.append(s)
    return out


def write_matrices(path, mats):
    with open(path, "w") as f:
        for m in mats:
            for row in m:
                f.write(" ".join(f"{x: .12f}" for x in row) + "\n")


# var1
L = np.array([[0.8, 0], [0.7, 0], [0.6, 0], [0, 0.75], [0, 0.65], [0, 0.7]])
A = np.array([[0.5, 0.2], [-0.1, 0.4]])
phi0 = np.array([[1.0, 0.3], [0.3, 1.0]])
psi = phi0 - A @ phi0 @ A.T
assert np.all(np.linalg.eigvalsh(psi) > 0)
eps = 1.0 - (L ** 2).sum(axis=1)
phis = [np.linalg.matrix_power(A, k) @ phi0 for k in range(3)]
write_matrices("var1_population.cor", lagged(L, phis, eps))
write_matrices("var1.truth", [L])

NT, burn = 3000, 500
chol = np.linalg.cholesky(psi)
f = np.zeros(2)
rows = []
for t in range(NT + burn):
    f = A @ f + chol @ rng.normal(size=2)
    if t >= burn:
        rows.append(L @ f + np.sqrt(eps) * rng.normal(size=6))
with open("var1_series.dat", "w") as out:
    for r in rows:
        out.write(" ".join(f"{x: .5f}" for x in r) + "\n")

# arma11
a = np.array([0.5, 0.4])
b = np.array([0.3, 0.2])
d = (1 - a ** 2) / (1 + b ** 2 + 2 * a * b)
psi = np.diag(d)
psi[0, 1] = psi[1, 0] = 0.2 * np.sqrt(d[0] * d[1])
Am, Bm = np.diag(a), np.diag(b)
phi0 = np.zeros((2, 2))
for i in range(2):
    for j in range(2):
        phi0[i, j] = psi[i, j] * (1 + b[i] * b[j] + a[i] * b[j] + b[i] * a[j]) / (1 - a[i] * a[j])
assert np.allclose(np.diag(phi0), 1.0)
assert np.allclose(phi0, Am @ phi0 @ Am.T + psi + Bm @ psi @ Bm.T + Am @ psi @ Bm.T + Bm @ psi @ Am.T)
phis = [phi0, Am @ phi0 + Bm @ psi]
for k in range(2, 4):
    phis.append(Am @ phis[-1])
L2 = np.array([[0.8, 0], [0.7, 0], [0.6, 0], [0, 0.75], [0, 0.65], [0, 0.7]])
eps2 = 1.0 - (L2 ** 2).sum(axis=1)
write_matrices("arma11_population.cor", lagged(L2, phis, eps2))
var0 = psi + Bm @ psi @ Bm.T
var1 = Bm @ psi
sd = np.sqrt(np.diag(var0))
D = np.diag(1 / sd)
write_matrices("arma11.shocks", [D @ var0 @ D, D @ var1 @ D, sd.reshape(1, 2)])

# ma_shock.ref
B1 = np.array([[0.4, -0.2], [0.3, 0.1]])
B2 = np.array([[-0.15, 0.05], [0.2, 0.25]])
P = np.array([[0.8, 0.25], [0.25, 0.6]])
W = [np.eye(2), B1, B2]
covs = [sum(W[j] @ P @ W[j - k].T for j in range(k, 3)) for k in range(3)]
sd = np.sqrt(np.diag(covs[0]))
D = np.diag(1 / sd)
with open("ma_shock.ref", "w") as out:
    out.write("2 2\n")
    for m in [B1, B2, P] + [D @ c @ D for c in covs] + [sd.reshape(1, 2)]:
        for row in m:
            out.write(" ".join(f"{x: .15e}" for x in row) + "\n")

# singular_psi_population.cor
A = np.array([[0.5, 0.0], [1.0, 0.0]])
phi0 = np.array([[1.0, 0.5], [0.5, 1.0]])
assert abs(np.linalg.det(phi0 - A @ phi0 @ A.T)) < 1e-15
phis = [np.linalg.matrix_power(A, k) @ phi0 for k in range(3)]
write_matrices("singular_psi_population.cor", lagged(L, phis, eps))
