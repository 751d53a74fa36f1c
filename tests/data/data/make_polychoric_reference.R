# Reference polychoric correlations and thresholds by an independent two-step
# maximum-likelihood estimate: thresholds at qnorm of the cumulative marginal
# proportions, then rho minimising minus the multinomial log-likelihood with
# cell probabilities from mvtnorm::pmvnorm, by optimize() with a tight
# tolerance. polycor::polychor(ML = FALSE) is printed alongside as a check
# (its own optimiser stops near 1e-4, so it is not the fixture).
#   Rscript make_polychoric_reference.R   (run in this folder)
library(mvtnorm)
library(polycor)
g <- function(x) sprintf("%.17g", x)

cell_probs <- function(tr, tc, rho) {
  cr <- matrix(c(1, rho, rho, 1), 2)
  P <- matrix(0, length(tr) - 1, length(tc) - 1)
  for (i in seq_len(nrow(P))) for (j in seq_len(ncol(P)))
    P[i, j] <- pmvnorm(lower = c(tr[i], tc[j]), upper = c(tr[i + 1], tc[j + 1]), corr = cr)[1]
  P
}
two_step <- function(n) {
  N <- sum(n)
  tr <- c(-Inf, qnorm(cumsum(rowSums(n))[-nrow(n)] / N), Inf)
  tc <- c(-Inf, qnorm(cumsum(colSums(n))[-ncol(n)] / N), Inf)
  nll <- function(rho) -sum(n * log(pmax(cell_probs(tr, tc, rho), 1e-300)))
  rho <- optimize(nll, c(-0.999, 0.999), tol = 1e-13)$minimum
  list(rho = rho, tr = tr[2:nrow(n)], tc = tc[2:ncol(n)])
}

tables <- list(
  two_by_two = matrix(c(40, 10, 15, 35), 2, byrow = TRUE),
  three_by_four = matrix(c(20, 10, 5, 2, 8, 15, 12, 6, 3, 7, 14, 18), 3, byrow = TRUE),
  five_by_five = matrix(c(21, 14, 6, 2, 1,  12, 25, 17, 8, 2,  5, 16, 30, 19, 6,
                          2, 7, 18, 27, 13,  1, 2, 6, 15, 24), 5, byrow = TRUE),
  sparse_four = matrix(c(12, 3, 0, 0, 4, 9, 2, 0, 0, 3, 8, 1, 0, 0, 2, 6), 4, byrow = TRUE),
  negative_three = matrix(c(1, 6, 20, 5, 15, 6, 22, 5, 1), 3, byrow = TRUE),
  strong_three = matrix(c(30, 5, 0, 3, 30, 4, 0, 4, 30), 3, byrow = TRUE),
  one_empty_cell = matrix(c(10, 5, 0, 4, 12, 6, 1, 5, 9), 3, byrow = TRUE),
  wide_two_by_six = matrix(c(9, 7, 6, 4, 3, 1, 1, 3, 4, 6, 8, 11), 2, byrow = TRUE))
out <- character()
for (name in names(tables)) {
  n <- tables[[name]]
  for (stabilise in c(0, 1)) {
    if (stabilise == 1 && all(n > 0)) next
    m <- if (stabilise == 1) n + 1 / length(n) else n
    est <- two_step(m)
    pc <- polychor(n, ML = FALSE)
    message(sprintf("%-16s stabilise %d  rho %.10f  polycor %.6f", name, stabilise, est$rho, pc))
    out <- c(out, paste(name, nrow(n), ncol(n), stabilise), paste(t(n), collapse = " "), g(est$rho),
             paste(g(est$tr), collapse = " "), paste(g(est$tc), collapse = " "))
  }
}
write(out, "polychoric_tables_reference.txt")

# Lagged correlations of a small ordinal series: variable 1 codes 1..4,
# variable 2 codes 3, 5, 7 (two allocated categories never used), variable 3
# codes -1..1; R(l, a, b) pairs variable a at t with variable b at t - l.
set.seed(20261221)
nt <- 90
f <- numeric(nt)
f[1] <- rnorm(1)
for (t in 2:nt) f[t] <- 0.6 * f[t - 1] + sqrt(1 - 0.36) * rnorm(1)
lat <- cbind(0.8 * f + 0.6 * rnorm(nt), 0.7 * f + 0.71 * rnorm(nt), -0.6 * f + 0.8 * rnorm(nt))
codes <- cbind(as.integer(cut(lat[, 1], c(-Inf, -0.8, 0, 0.7, Inf))),
               c(3L, 5L, 7L)[as.integer(cut(lat[, 2], c(-Inf, -0.4, 0.5, Inf)))],
               as.integer(cut(lat[, 3], c(-Inf, -0.3, 0.6, Inf))) - 2L)
write(c(paste(nt, ncol(codes)), apply(codes, 1, paste, collapse = " ")), "lagged_codes.txt")
L <- 2
ref <- character()
for (l in 0:L) for (a in 1:3) for (b in 1:3) {
  if (l == 0 && a <= b) next
  x <- codes[(l + 1):nt, a]
  y <- codes[1:(nt - l), b]
  n <- unclass(table(x, y))
  dimnames(n) <- NULL
  est <- two_step(n)
  ref <- c(ref, paste("r", l, a, b, g(est$rho)))
  message(sprintf("lag %d  %d %d  rho %.10f  polycor %.6f  empty cells %d", l, a, b, est$rho,
                  polychor(n, ML = FALSE), sum(n == 0)))
}
for (v in 1:3) {
  counts <- as.vector(table(codes[, v]))
  ref <- c(ref, paste("t", v, paste(g(qnorm(cumsum(counts)[-length(counts)] / nt)), collapse = " ")))
}
write(ref, "lagged_reference.txt")
