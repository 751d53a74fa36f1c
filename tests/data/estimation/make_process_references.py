#!/usr/bin/python3
"""Reference values for the process tests, made once with numpy and scipy.

For each factor process (m = 2 factors) with AR weights A, MA weights B and
shock covariance Psi0:
  * the autocovariances Gamma(k) of f(t) = sum_l A_l f(t-l) + z(t) + sum_j B_j z(t-j)
    from the moving-average representation f(t) = sum_j C_j z(t-j)
    (C_0 = I, C_j = sum_l A_l C_{j-l} + B_j), summed until the terms vanish;
  * the state covariance Theta of s(t+1) = F s(t) + G z(t) as the solution of
    the Stein equation Theta = F Theta F' + G Psi0 G' (scipy.linalg.solve_discrete_lyapunov);
  * the same process rescaled to unit factor variances (S = diag sqrt Gamma(0)):
    A* = S^-1 A S, B* = S^-1 B S, Psi* = S^-1 Psi0 S^-1, its Theta* solved afresh,
    and its autocorrelations Gamma*(k) = S^-1 Gamma(k) S^-1;
  * for the SPEAR case, Sigma(k) = Lambda Gamma*(k) Lambda' + diag(eps + xi) at
    lag 0 and + diag(rho^k xi) at lag k.
Covariances are written as LDL' parameters (d, then L below the diagonal row by
row), from the Cholesky factor. The script checks that every pivot exceeds the
floors of the modified decomposition, so that the exact factorisation applies.
Run: /usr/bin/python3 make_process_references.py > process_references.txt
"""
import numpy as np
import scipy.linalg as sl

NLAG = 5


def ldl(S):
    c = np.linalg.cholesky(S)
    d = np.diag(c) ** 2
    L = c / np.diag(c)
    n = S.shape[0]
    l = [L[i, j] for i in range(1, n) for j in range(i)]
    return d, np.array(l)


def check_exact_pivots(S):
    n = S.shape[0]
    gamma = np.max(np.abs(np.diag(S)))
    xi = np.max(np.abs(S - np.diag(np.diag(S)))) if n > 1 else 0.0
    beta2 = max(gamma, xi / n, 1e-9)
    delta = max(1e-9 * np.linalg.norm(S), 1e-9)
    d, _ = ldl(S)
    c = np.linalg.cholesky(S)
    L = c / np.diag(c)
    for k in range(n):
        below = [abs(L[i, k] * d[k]) for i in range(k + 1, n)]
        theta = max([1e-9] + below)
        floor = max(1e-6, delta, theta * theta / beta2 if n > 1 else 0.0)
        assert d[k] > floor * (1 + 1e-6), (k, d[k], floor)


def ma_weights(A, B, J):
    m = (A or B)[0].shape[0]
    C = [np.eye(m)]
    for j in range(1, J):
        c = np.zeros((m, m))
        for l, Al in enumerate(A, start=1):
            if j - l >= 0:
                c += Al @ C[j - l]
        if j <= len(B):
            c += B[j - 1]
        C.append(c)
    return C


def autocovariances(A, B, psi, J=4000):
    C = ma_weights(A, B, J + NLAG)
    return [sum(C[j + k] @ psi @ C[j].T for j in range(J)) for k in range(NLAG + 1)]


def state_form(A, B, m):
    p, q = len(A), len(B)
    r = max(p, q)
    n = r * m
    F = np.zeros((n, n))
    F[: n - m, m:] = np.eye(n - m)
    G = np.zeros((n, m))
    for i in range(r):
        if i < p:
            F[i * m:(i + 1) * m, :m] = A[i]
            G[i * m:(i + 1) * m, :] += A[i]
        if i < q:
            G[i * m:(i + 1) * m, :] += B[i]
    return F, G


def stein(A, B, psi):
    F, G = state_form(A, B, psi.shape[0])
    theta = sl.solve_discrete_lyapunov(F, G @ psi @ G.T)
    return (theta + theta.T) / 2


def emit(name, values):
    values = np.atleast_1d(np.asarray(values, dtype=float)).ravel(order="F")
    print(name, len(values), " ".join(repr(float(v)) for v in values))


def lag_first(mats):
    # Element (k, i, j) of a sequence of matrices, k fastest, then i, then j.
    return np.array(mats).ravel(order="F")


cases = {
    "var1": dict(A=[np.array([[0.5, 0.2], [-0.1, 0.4]])], B=[],
                 psi=np.array([[1.0, 0.3], [0.3, 0.8]]), psi_diagonal=0),
    "var2": dict(A=[np.array([[0.4, 0.1], [0.2, 0.3]]), np.array([[-0.2, 0.05], [0.1, 0.15]])], B=[],
                 psi=np.array([[0.6, 0.0], [0.0, 0.9]]), psi_diagonal=1),
    "ma1": dict(A=[], B=[np.array([[0.6, -0.2], [0.3, 0.4]])],
                psi=np.array([[1.2, -0.4], [-0.4, 0.9]]), psi_diagonal=0),
    "arma11": dict(A=[np.array([[0.6, 0.1], [-0.2, 0.5]])], B=[np.array([[0.3, 0.2], [0.0, -0.4]])],
                   psi=np.array([[0.7, 0.2], [0.2, 1.1]]), psi_diagonal=0),
    "arma12": dict(A=[np.array([[0.5, -0.1], [0.2, 0.3]])],
                   B=[np.array([[0.4, 0.1], [-0.2, 0.3]]), np.array([[0.2, 0.0], [0.1, -0.3]])],
                   psi=np.array([[0.9, 0.25], [0.25, 0.5]]), psi_diagonal=0),
}

emit("nlag", [NLAG])
for name, c in cases.items():
    A, B, psi = c["A"], c["B"], c["psi"]
    m = psi.shape[0]
    for W in (A, B):
        if W:
            F, _ = state_form(W, [], m)
            assert max(abs(np.linalg.eigvals(F))) < 0.9
    gam = autocovariances(A, B, psi)
    theta = stein(A, B, psi)
    # The state form reproduces the autocovariances: Gamma(0) = Theta_11 + Psi.
    assert np.allclose(theta[:m, :m] + psi, gam[0], atol=1e-13, rtol=0)
    s = np.sqrt(np.diag(gam[0]))
    Si = np.diag(1 / s)
    S = np.diag(s)
    As = [Si @ a @ S for a in A]
    Bs = [Si @ b @ S for b in B]
    psis = Si @ psi @ Si
    thetas = stein(As, Bs, psis)
    gams = [Si @ g @ Si for g in gam]
    for M in (psi, theta, psis, thetas):
        check_exact_pivots(M)
    p, q = len(A), len(B)
    emit(name + ".sizes", [p, q, c["psi_diagonal"], m])
    if A:
        emit(name + ".A", lag_first(A))
        emit(name + ".Astd", lag_first(As))
    if B:
        emit(name + ".B", lag_first(B))
        emit(name + ".Bstd", lag_first(Bs))
    for tag, M in (("psi", psi), ("theta", theta), ("psistd", psis), ("thetastd", thetas)):
        d, l = ldl(M)
        emit(name + ".d" + tag, d)
        emit(name + ".l" + tag, l if len(l) else [])
    emit(name + ".phi", lag_first(gams))
    if name == "arma11":
        lam = np.array([[0.8, 0.0], [0.6, 0.3], [0.0, 0.7], [0.2, 0.5]])
        eps = np.array([0.3, 0.25, 0.4, 0.35])
        rho = np.array([0.5, -0.4, 0.0, 0.8])
        xi = np.array([0.1, 0.2, 0.15, 0.05])
        sig = []
        for k, g in enumerate(gams):
            sk = lam @ g @ lam.T
            sk = sk + np.diag(rho ** k * xi) + (np.diag(eps) if k == 0 else 0)
            sig.append(sk)
        emit(name + ".lambda", lam)
        emit(name + ".eps", eps)
        emit(name + ".rho", rho)
        emit(name + ".xi", xi)
        emit(name + ".sigma", lag_first(sig))
