# Reference values for the normal and bivariate normal probabilities, made
# with R's pnorm, dnorm, qnorm and mvtnorm::pmvnorm (Debian's r-cran-mvtnorm):
#   Rscript make_normal_reference.R   (run in this folder)
library(mvtnorm)
g <- function(x) sprintf("%.17g", x)

z <- c(0, 1e-8, -0.3, 0.5, -1, 1.96, -2.5, 3, -4.2, 5.5, -6.9, 7.0705, 7.071, -7.5, 8.3, -10, 15,
       -20, 25, -30, 36.9, -37, 37.5, -38)
write(paste(g(z), g(pnorm(z)), g(pnorm(z, lower.tail = FALSE)), g(dnorm(z))),
      "normal_cdf_reference.txt")

p <- c(0.5, 0.5 + 1e-9, 0.075, 0.0749, 0.925, 0.9251, 0.3, 0.01, 0.99, 1e-5, 1 - 1e-5, 1e-10, 1e-12,
       1.0e-11, 0.02, 1e-20, 1e-100, 1e-300, 2.5e-7, 0.999999)
write(paste(g(p), g(qnorm(p))), "normal_quantile_reference.txt")

upper <- function(h, k, r) {
  pmvnorm(lower = c(h, k), upper = c(Inf, Inf), corr = matrix(c(1, r, r, 1), 2))[1]
}
pts <- rbind(
  c(0, 0, 0), c(0.5, -0.3, 0.1), c(-1, 1, 0.29), c(1, 1, 0.3), c(-0.5, 0.7, 0.31), c(1.2, 0.4, -0.3),
  c(2, -1, 0.5), c(-2, -2, 0.74), c(0.3, 0.3, 0.75), c(1.5, 2.5, -0.6), c(-1.5, 0.2, 0.9),
  c(0.8, -0.4, 0.924), c(0.8, -0.4, 0.925), c(0.8, -0.4, 0.926), c(1, 1.5, 0.95), c(-1, -1.5, -0.95),
  c(2, 2.5, 0.99), c(2, 2.5, -0.99), c(0.1, 0.1, 0.999), c(-1, 2, 0.999999), c(1, -2, -0.999999),
  c(3, 3, -0.9), c(4, 4.5, 0.5), c(5, 6, 0.3), c(-5, -6, 0.3), c(6, 6, 0.98), c(-3, 3.5, -0.97),
  c(8, 8, 0.8), c(1.3, 1.3, 0.9999), c(-0.2, -0.2, -0.9999), c(0, 0, -0.5), c(3, -3, 0.6),
  c(-2.5, -3, -0.2), c(10, 0, 0.4), c(-10, -10, 0.95))
write(apply(pts, 1, function(x) paste(g(x[1]), g(x[2]), g(x[3]), g(upper(x[1], x[2], x[3])))),
      "bivariate_upper_reference.txt")

# Rectangles: lower, upper, codes (0 open below, 1 open above, 2 finite) and r.
rect <- function(l1, l2, u1, u2, c1, c2, r) {
  lo <- c(if (c1 == 0) -Inf else l1, if (c2 == 0) -Inf else l2)
  hi <- c(if (c1 == 1) Inf else u1, if (c2 == 1) Inf else u2)
  pmvnorm(lower = lo, upper = hi, corr = matrix(c(1, r, r, 1), 2))[1]
}
cases <- rbind(
  c(-0.5, 0.2, 0.7, 1.1, 2, 2, 0.4), c(-0.5, 0.2, 0.7, 1.1, 2, 1, -0.6), c(-0.5, 0.2, 0.7, 1.1, 1, 2, 0.95),
  c(-0.5, 0.2, 0.7, 1.1, 2, 0, 0.2), c(-0.5, 0.2, 0.7, 1.1, 0, 2, -0.93), c(-0.5, 0.2, 0.7, 1.1, 1, 0, 0.7),
  c(-0.5, 0.2, 0.7, 1.1, 0, 1, -0.3), c(-0.5, 0.2, 0.7, 1.1, 1, 1, 0.999), c(-0.5, 0.2, 0.7, 1.1, 0, 0, -0.8),
  c(1.5, -2.0, 2.5, -1.0, 2, 2, -0.97), c(-3, -3, -2.5, -2.5, 2, 2, 0.99), c(0, 0, 1e10, 1e10, 0, 0, 0.6))
write(apply(cases, 1, function(x) paste(paste(g(x), collapse = " "), g(rect(x[1], x[2], x[3], x[4], x[5], x[6], x[7])))),
      "bivariate_rectangle_reference.txt")
