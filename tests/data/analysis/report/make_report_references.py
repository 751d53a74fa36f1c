# Reference values of the report tests, computed with numpy apart from the
# program: the model-free factor autocorrelations and the time-series fit
# measures of a two-factor solution against two individuals' lagged
# correlations, and the discrepancy table of their residuals.
import numpy as np

L = np.array([[0.8, 0.0], [0.7, 0.1], [0.1, 0.6], [0.0, 0.9]])
eps = np.array([0.36, 0.5, 0.6, 0.19])
phi = [np.array([[1.0, 0.3], [0.3, 1.0]]), np.array([[0.5, 0.1], [0.05, 0.4]]),
       np.array([[0.25, 0.07], [0.03, 0.16]])]
# The individuals' lagged correlations, lags 0..2, 4 x 4.
R = []
for s in range(2):
    rng = np.random.default_rng(11 + s)
    lags = []
    for k in range(3):
        x = L @ phi[k] @ L.T + 0.05 * rng.standard_normal((4, 4))
        if k == 0:
            x = (x + x.T) / 2
            np.fill_diagonal(x, 1.0)
        lags.append(x)
    R.append(lags)

G = np.linalg.inv(L.T @ L)
np.set_printoptions(precision=17)
for s in range(2):
    print("individual", s + 1)
    for k in range(3):
        print("R", k, repr(R[s][k].round(6).flatten(order="F").tolist()))
for s in range(2):
    lags = [np.array(x.round(6)) for x in R[s]]
    sd = None
    for k in range(3):
        X = lags[k] - (np.diag(eps) if k == 0 else 0)
        P = G @ L.T @ X @ L @ G
        if k == 0:
            sd = np.sqrt(np.diag(P))
        P = P / np.outer(sd, sd)
        ssr = ((phi[k] - P) ** 2).sum()
        rmr = np.sqrt(ssr / 2) if k == 0 else np.sqrt(ssr / 4)
        print("s", s + 1, "k", k, "free", repr(P.flatten(order="F").tolist()), "ssr", repr(ssr), "rmr", repr(rmr))
# Residuals against the implied matrices of the same solution (lags 0..1).
for s in range(2):
    lags = [np.array(x.round(6)) for x in R[s]]
    ssr = []
    for k in range(2):
        implied = L @ phi[k] @ L.T + (np.diag(eps) if k == 0 else 0)
        ssr.append(((lags[k] - implied) ** 2).sum())
    ms = [ssr[0] / 12, ssr[1] / 16]
    print("s", s + 1, "ssr", repr(ssr), "ms", repr(ms), "total", repr(sum(ssr)), "overall ms", repr(sum(ssr) / 28))
