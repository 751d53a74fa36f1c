# Reference values of the shock-factor representation of one ARMA(1,1)
# two-factor model with SHOCK = 2, NLAG = 2 and SPEAR parts: the weights as
# impulse responses of the simulated recursion, the truncated sums as
# written. Run with Debian's python3 and numpy:
#   /usr/bin/python3 make_shock_reference.py > shock_reference.txt
# Lines: "lam l i c value" (lam*_l, l = 0..2), "psi r c value" (psi*),
# "srep k i j value" (k = 0..2).
import numpy as np

L = np.array([[0.7, 0.1], [0.5, 0.3], [-0.2, 0.8]])
A = np.array([[0.5, 0.2], [-0.1, 0.3]])
B = np.array([[0.25, -0.15], [0.1, 0.2]])
Psi = np.array([[0.64, 0.12], [0.12, 0.36]])
eps = np.array([0.3, 0.25, 0.2])
xi = np.array([0.1, 0.05, 0.15])
rho = np.array([0.4, -0.6, 0.2])
shock, nlag = 2, 2
nlags = shock + 20

# Response of f to a unit shock z_0 = e_c: f_t = A f_{t-1} + z_t + B z_{t-1}.
m = 2
Bstar = np.zeros((nlags + 1, m, m))
for c in range(m):
    z = np.zeros((nlags + 1, m))
    z[0, c] = 1.0
    f = np.zeros((nlags + 1, m))
    for t in range(nlags + 1):
        f[t] = z[t] + (A @ f[t - 1] + B @ z[t - 1] if t > 0 else 0.0)
    Bstar[:, :, c] = f

d = np.sqrt(np.diag(Psi))
lam = np.array([L @ Bstar[l] @ np.diag(d) for l in range(nlags + 1)])
psi_star = Psi / np.outer(d, d)
srep = np.zeros((nlag + 1, 3, 3))
for k in range(nlag + 1):
    for j in range(shock + 2 + k):
        srep[k] += lam[j + k] @ psi_star @ lam[j].T
srep[0] += np.diag(eps + xi)
for k in range(1, nlag + 1):
    srep[k] += np.diag(rho**k * xi)

for l in range(shock + 1):
    for i in range(3):
        for c in range(m):
            print(f"lam {l} {i + 1} {c + 1} {lam[l, i, c]:.17e}")
for r in range(m):
    for c in range(m):
        print(f"psi {r + 1} {c + 1} {psi_star[r, c]:.17e}")
for k in range(nlag + 1):
    for i in range(3):
        for j in range(3):
            print(f"srep {k} {i + 1} {j + 1} {srep[k, i, j]:.17e}")
