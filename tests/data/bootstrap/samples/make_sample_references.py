"""Independent reference samples for tests/bootstrap/samples/sample_references_test.cc.

Written from the description of the samples alone: its own Wichmann-Hill
generator and polar normal deviates, the parametric sample of one individual
(initial state, shocks, factors, measurement, specific AR(1) parts,
P-technique draws, categories, centred lagged cross-product sums) and both
moving-block variants. A variable whose sample values are all equal gets zero
entries and a unit lag-0 diagonal.

Run: /usr/bin/python3 make_sample_references.py > sample_references.txt
Each output line: a name, then numbers (repr, so they read back exactly).
"""
import math
import numpy as np


class WichmannHill:
    def __init__(self, seeds):
        self.x, self.y, self.z = seeds

    def uniform(self):
        self.x = (171 * self.x) % 30269
        self.y = (172 * self.y) % 30307
        self.z = (170 * self.z) % 30323
        s = self.x * (1.0 / 30269) + self.y * (1.0 / 30307) + self.z * (1.0 / 30323)
        return s - math.trunc(s)

    def normal(self):
        while True:
            a = 2.0 * self.uniform() - 1.0
            b = 2.0 * self.uniform() - 1.0
            r = a * a + b * b
            if r > 1.0 or r == 0.0:
                continue
            return b * math.sqrt(-2.0 * math.log(r) / r)

    def seeds(self):
        return [self.x, self.y, self.z]


def ldl_root(d, k):
    n = len(d)
    lo = np.eye(n)
    pos = 0
    for i in range(1, n):
        for j in range(i):
            lo[i, j] = k[pos]
            pos += 1
    return lo * np.sqrt(np.asarray(d))[None, :]


def lagged_sums(y, K):
    """y: T x p; sigma[k, i, j] = sum_s y[s+k, i] y[s, j]."""
    T, p = y.shape
    sigma = np.zeros((K + 1, p, p))
    for k in range(K + 1):
        if k < T:
            sigma[k] = y[k:, :].T @ y[:T - k, :]
    return sigma


def clear_constant(sigma, constant):
    for v in constant:
        sigma[:, v, :] = 0.0
        sigma[:, :, v] = 0.0
        sigma[0, v, v] = 1.0
    return sigma


def parametric_sample(gen, model, T, K, genman=2, spear=False, pfactor=False, thresholds=None):
    load, A, B = model["load"], model["A"], model["B"]
    p, m = load.shape
    nar, nma = len(A), len(B)
    r = max(nar, nma)
    theta_root = ldl_root(model["dtheta"], model["ktheta"])
    psi_root = ldl_root(model["dpsi"], model["kpsi"])
    # Initial state: block k (0-based k) belongs to occasion -(k+1).
    e = np.array([gen.normal() for _ in range(r * m)])
    s = theta_root @ e
    state = [s[k * m:(k + 1) * m] for k in range(r)]
    z = np.zeros((T + 1, m))
    for t in range(1, T + 1):
        e = np.array([gen.normal() for _ in range(m)])
        z[t] = psi_root @ e
    f = np.zeros((T + 1, m))
    for t in range(1, T + 1):
        g = np.zeros(m)
        if t > r:
            for i in range(1, nar + 1):
                g = g + A[i - 1] @ f[t - i]
            for j in range(1, nma + 1):
                g = g + B[j - 1] @ z[t - j]
        else:
            for i in range(1, min(t - 1, nar) + 1):
                g = g + A[i - 1] @ f[t - i]
            for j in range(1, min(t - 1, nma) + 1):
                g = g + B[j - 1] @ z[t - j]
            g = g + state[t - 1]
        f[t] = z[t] + g
    x = np.zeros((T + 1, p))
    for t in range(1, T + 1):
        x[t] = load @ f[t]
    for t in range(1, T + 1):
        for i in range(p):
            x[t, i] = math.sqrt(model["eps"][i]) * gen.normal() + x[t, i]
    if spear:
        rho, xi = model["rho"], model["xi"]
        u = np.zeros((T + 1, p))
        for i in range(p):
            u[0, i] = math.sqrt(xi[i]) * gen.normal()
        for t in range(1, T + 1):
            for i in range(p):
                u[t, i] = math.sqrt((1.0 - rho[i] ** 2) * xi[i]) * gen.normal() + rho[i] * u[t - 1, i]
        x[1:] = x[1:] + u[1:]
    if pfactor:
        sigma0 = load @ model["phi0"] @ load.T
        np.fill_diagonal(sigma0, 1.0)
        root = np.linalg.cholesky(sigma0)
        draws = np.zeros((T + 1, p))
        for t in range(1, T + 1):
            for i in range(p):
                draws[t, i] = gen.normal()
        x[1:] = draws[1:] @ root.T
    y = x[1:].copy()
    if genman >= 3:
        cats = np.zeros((T, p))
        for i in range(p):
            for tau in thresholds[i]:
                if abs(tau - 1e10) < 1e-10:
                    break
                cats[:, i] += (y[:, i] > tau)
        y = cats
    constant = [i for i in range(p) if np.all(y[:, i] == y[0, i])]
    y = y - y.sum(axis=0) * (1.0 / T)
    return clear_constant(lagged_sums(y, K), constant)


def block_layout(T, l):
    nb = T // l + (1 if T % l else 0)
    lengths = [l] * (nb - 1) + [T - (nb - 1) * l]
    return nb, lengths


def block_starts(gen, nb, R):
    return [int(gen.uniform() * R + 1) for _ in range(nb)]


def scale_to_correlations(sigma, constant, T):
    sigma = sigma * (1.0 / T)
    sd = np.sqrt(np.diag(sigma[0]).copy())
    for i in range(sigma.shape[1]):
        if i in constant:
            continue
        sigma[:, i, :] *= 1.0 / sd[i]
        sigma[:, :, i] *= 1.0 / sd[i]
    return clear_constant(sigma, constant)


def block_series(gen, x, l, K):
    T, p = x.shape
    nb, lengths = block_layout(T, l)
    starts = block_starts(gen, nb, T - l + 1)
    y = np.concatenate([x[s - 1:s - 1 + n] for s, n in zip(starts, lengths)])
    constant = [i for i in range(p) if np.all(y[:, i] == y[0, i])]
    y = y - y.sum(axis=0) * (1.0 / T)
    return starts, scale_to_correlations(lagged_sums(y, K), constant, T)


def block_lagged_products(gen, x, l, K):
    T, p = x.shape
    nb, lengths = block_layout(T, l)
    starts = block_starts(gen, nb, T - K - l + 1)
    resampled = np.concatenate([x[s - 1:s - 1 + n] for s, n in zip(starts, lengths)])
    constant = [i for i in range(p) if np.all(resampled[:, i] == resampled[0, i])]
    xc = x - (1.0 / T) * resampled.sum(axis=0)
    sigma = np.zeros((K + 1, p, p))
    for s, n in zip(starts, lengths):
        for k in range(K + 1):
            sigma[k] += xc[s - 1 + k:s - 1 + k + n].T @ xc[s - 1:s - 1 + n]
    return starts, scale_to_correlations(sigma, constant, T)


def record(sigma):
    """The record order: lag fastest, then row, then column."""
    return [sigma[k, i, j] for j in range(sigma.shape[2]) for i in range(sigma.shape[1]) for k in range(sigma.shape[0])]


def emit(name, values):
    print(name, " ".join(repr(float(v)) for v in values))


ARMA11 = {"load": np.array([[0.8], [0.6]]), "A": [np.array([[0.5]])], "B": [np.array([[0.3]])],
          "dpsi": [0.7], "kpsi": [], "dtheta": [1.2], "ktheta": [], "eps": [0.36, 0.64],
          "phi0": np.array([[1.0]])}
VAR2 = {"load": np.array([[0.7, 0.0], [0.5, 0.3], [0.0, 0.8]]),
        "A": [np.array([[0.4, 0.1], [-0.2, 0.3]]), np.array([[0.2, 0.0], [0.05, 0.1]])], "B": [],
        "dpsi": [0.6, 0.5], "kpsi": [0.2], "dtheta": [1.1, 0.9, 0.8, 0.7], "ktheta": [0.3, -0.1, 0.2, 0.05, 0.1, -0.2],
        "eps": [0.5, 0.4, 0.3], "rho": [0.6, -0.3, 0.2], "xi": [0.2, 0.3, 0.1]}
SEEDS = (12345, 23456, 3456)


def main():
    # One factor, ARMA(1,1), two variables, six occasions, lags 0..2: two
    # replications of two individuals, in drawing order.
    gen = WichmannHill(SEEDS)
    for b in range(2):
        for i in range(2):
            emit("arma11_record", record(parametric_sample(gen, ARMA11, 6, 2)))
    emit("arma11_seeds_after", gen.seeds())

    gen = WichmannHill(SEEDS)
    emit("var2_spear_record", record(parametric_sample(gen, VAR2, 5, 3, spear=True)))
    emit("var2_spear_seeds_after", gen.seeds())

    gen = WichmannHill(SEEDS)
    emit("arma11_pfactor_record", record(parametric_sample(gen, ARMA11, 6, 2, pfactor=True)))
    emit("arma11_pfactor_seeds_after", gen.seeds())

    # Category scores: variable 2 has no thresholds, so it is constant.
    gen = WichmannHill(SEEDS)
    thresholds = [[-0.5, 0.4, 1e10], [1e10]]
    emit("arma11_genman3_record", record(parametric_sample(gen, ARMA11, 6, 2, genman=3, thresholds=thresholds)))

    # Moving blocks: T = 10, BLOCKLEN = 3 (blocks of 3, 3, 3 and 1), lags 0..2.
    x = np.array([[0.3, -1.2], [1.1, 0.4], [-0.7, 0.9], [0.2, -0.3], [1.6, 1.0],
                  [-0.4, 0.5], [0.9, -1.1], [-1.3, 0.2], [0.5, 0.8], [0.0, -0.6]])
    emit("mbb_series", x.T.flatten())  # variable by variable, occasions fastest
    for name, variant in (("mbb1", block_series), ("mbb2", block_lagged_products)):
        gen = WichmannHill(SEEDS)
        for b in range(2):
            starts, sigma = variant(gen, x, 3, 2)
            emit(name + "_starts", starts)
            emit(name + "_record", record(sigma))


if __name__ == "__main__":
    main()
