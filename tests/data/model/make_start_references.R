# Reference values for the starting-value tests (tests/model/*start*, whittle,
# model-free). Run once: Rscript make_start_references.R > start_references.txt
# Every array is written as "name count v1 ... vcount", column-major; lagged
# arrays (lag, i, j) with the lag index fastest.
options(digits = 17)
emit <- function(name, x) {
  v <- as.vector(x)
  cat(name, length(v), formatC(v, digits = 17, format = "g"), "\n")
}
lagged <- function(blocks) {  # list of m x m blocks (lag 0..L) -> array (L+1, m, m)
  L1 <- length(blocks); m <- nrow(blocks[[1]])
  a <- array(0, c(L1, m, ncol(blocks[[1]])))
  for (k in seq_len(L1)) a[k, , ] <- blocks[[k]]
  a
}
weights <- function(blocks) lagged(blocks)  # (n, m, m), lag first, lags from 1

# Autocovariances Gamma(0..L), Gamma(h) = E[y_t y_{t-h}'], of the VARMA
# y_t = sum A_i y_{t-i} + z_t + sum B_j z_{t-j}, Cov(z) = Psi, from the
# moving-average representation truncated at 2000 terms.
varma_acov <- function(A, B, Psi, L) {
  m <- nrow(Psi); N <- 2000
  psi <- vector("list", N + 1)
  for (j in 0:N) {
    w <- if (j == 0) diag(m) else matrix(0, m, m)
    if (j >= 1 && j <= length(B)) w <- w + B[[j]]
    for (i in seq_along(A)) if (j - i >= 0) w <- w + A[[i]] %*% psi[[j - i + 1]]
    psi[[j + 1]] <- w
  }
  lapply(0:L, function(h) {
    s <- matrix(0, m, m)
    for (j in 0:(N - h)) s <- s + psi[[j + h + 1]] %*% Psi %*% t(psi[[j + 1]])
    s
  })
}
standardize <- function(Gam) {
  d <- 1 / sqrt(diag(Gam[[1]]))
  lapply(Gam, function(g) diag(d) %*% g %*% diag(d))
}
G <- function(Gam, h) if (h >= 0) Gam[[h + 1]] else t(Gam[[-h + 1]])

# Yule-Walker weights of order n by one direct block solve:
# [A_1 .. A_n] M = [G(1) .. G(n)], block (s, r) of M = G(r - s).
yule_walker_direct <- function(Gam, n) {
  m <- nrow(Gam[[1]])
  M <- matrix(0, n * m, n * m); rhs <- matrix(0, m, n * m)
  for (s in 1:n) for (r in 1:n) M[((s - 1) * m + 1):(s * m), ((r - 1) * m + 1):(r * m)] <- G(Gam, r - s)
  for (r in 1:n) rhs[, ((r - 1) * m + 1):(r * m)] <- G(Gam, r)
  X <- rhs %*% solve(M)
  lapply(1:n, function(s) X[, ((s - 1) * m + 1):(s * m)])
}

# --- Whittle recursion: autocorrelations of VAR(1), VAR(2), VAR(3) and of a
# VMA(1), which no finite VAR generates ------------------------------------
cases <- list(
  var1 = list(A = list(matrix(c(0.5, -0.1, 0.2, 0.4), 2)), B = list(),
              Psi = matrix(c(1, 0.3, 0.3, 0.8), 2)),
  var2 = list(A = list(matrix(c(0.4, 0.2, 0.1, 0.3), 2), matrix(c(-0.2, 0.1, 0.05, 0.15), 2)), B = list(),
              Psi = matrix(c(1, -0.2, -0.2, 0.6), 2)),
  var3 = list(A = list(matrix(c(0.3, 0.1, 0, 0.05, 0.25, 0.1, 0, -0.1, 0.2), 3),
                       matrix(c(0.1, 0, 0.05, 0, -0.15, 0, 0.1, 0, 0.1), 3),
                       matrix(c(-0.1, 0.05, 0, 0, 0.1, 0, 0, 0.05, 0.15), 3)), B = list(),
              Psi = matrix(c(1, 0.2, 0.1, 0.2, 0.9, 0, 0.1, 0, 0.7), 3)),
  vma1 = list(A = list(), B = list(matrix(c(0.6, -0.3, 0.2, 0.4), 2)), Psi = matrix(c(1, 0.4, 0.4, 1), 2)))
n <- 3
for (name in names(cases)) {
  cs <- cases[[name]]
  Gam <- standardize(varma_acov(cs$A, cs$B, cs$Psi, n))
  emit(paste0(name, "_phi"), lagged(Gam))
  for (k in 1:n) emit(paste0(name, "_yw", k), weights(yule_walker_direct(Gam, k)))
}
# One factor: Levinson-Durbin by R's acf2AR; the last coefficient of each
# order is the partial autocorrelation (checked against ARMAacf's pacf).
rho <- ARMAacf(ar = c(0.5, -0.3), ma = 0.4, lag.max = 4)
emit("scalar_phi", rho[1:5])
emit("scalar_pacf", ARMAacf(ar = c(0.5, -0.3), ma = 0.4, lag.max = 4, pacf = TRUE))
emit("scalar_order4", acf2AR(rho)[4, ])

# --- Block-Toeplitz smallest eigenvalue -------------------------------------
X0 <- matrix(c(1, 0.5, 0.5, 1), 2); X1 <- matrix(c(0.4, 0.3, -0.2, 0.6), 2)
big <- rbind(cbind(X0, X1), cbind(t(X1), X0))
emit("toeplitz_lags", lagged(list(X0, X1)))
emit("toeplitz_min", min(eigen(big, symmetric = TRUE)$values))

# --- Known dynamic factor models: exact manifest lagged correlations ------
Lambda <- matrix(c(0.8, 0.7, 0.6, 0, 0, 0,
                   0, 0, 0.3, 0.75, 0.65, 0.55), 6)
manifest <- function(Phi) {  # Sigma(0..L) with unit lag-0 diagonal
  lapply(seq_along(Phi), function(k) {
    S <- Lambda %*% Phi[[k]] %*% t(Lambda)
    if (k == 1) diag(S) <- 1
    S
  })
}
# VAR(1) with unit factor variances: Psi = Phi0 - A Phi0 A'.
A1 <- matrix(c(0.6, 0.1, 0.2, 0.5), 2)
Phi0 <- matrix(c(1, 0.3, 0.3, 1), 2)
Psi1 <- Phi0 - A1 %*% Phi0 %*% t(A1)
Phi_var <- varma_acov(list(A1), list(), Psi1, 3)
emit("dfm_loadings", Lambda)
emit("var1_sigma", lagged(manifest(Phi_var)))
emit("var1_A", A1)
emit("var1_Psi", Psi1)
emit("var1_Phi0", Phi_var[[1]])
# ARMA(1,1), rescaled to unit factor variances: A := D A D^-1, B := D B D^-1,
# Psi := D Psi D with D = diag(Gamma(0))^-1/2.
A2 <- matrix(c(0.5, 0.1, 0.15, 0.4), 2)
B2 <- matrix(c(0.3, 0.1, 0, 0.25), 2)
Psi2 <- matrix(c(0.6, 0.15, 0.15, 0.5), 2)
Gam2 <- varma_acov(list(A2), list(B2), Psi2, 3)
D <- diag(1 / sqrt(diag(Gam2[[1]])))
emit("arma_sigma", lagged(manifest(standardize(Gam2))))
emit("arma_A", D %*% A2 %*% solve(D))
emit("arma_B", D %*% B2 %*% solve(D))
emit("arma_Psi", D %*% Psi2 %*% D)
emit("arma_Phi0", standardize(Gam2)[[1]])
