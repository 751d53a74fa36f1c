"""The standard problem of the bootstrap benchmarks and checks: 6 variables,
2 factors with simple-structure loadings, VAR(1) factors with unit variances
and lag-0 correlation 0.3, unique variances 1 - l²; and series simulated
from it."""
import numpy as np

P, M = 6, 2
LOAD = np.array([[0.8, 0], [0.7, 0], [0.6, 0], [0, 0.8], [0, 0.7], [0, 0.6]])
A = np.array([[0.5, 0.2], [0.0, 0.4]])
PHI0 = np.array([[1.0, 0.3], [0.3, 1.0]])
PSI = PHI0 - A @ PHI0 @ A.T  # stationary factors with unit variances
EPS = 1.0 - (LOAD ** 2).sum(axis=1)


def simulate(rng, nt, burn=300):
    """nt occasions (rows) of the 6 variables, after burn occasions left out."""
    root = np.linalg.cholesky(PSI)
    f = np.zeros(M)
    series = []
    for t in range(nt + burn):
        f = A @ f + root @ rng.normal(size=M)
        if t >= burn:
            series.append(LOAD @ f + np.sqrt(EPS) * rng.normal(size=P))
    return np.array(series)
