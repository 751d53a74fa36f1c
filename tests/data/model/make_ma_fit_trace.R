# Expected iteration trace of the least-squares MA fit for one factor, MA(1),
# Gamma_u(0) = 1.25, Gamma_u(1) = 0.5, ISTEPGS = 10, NSTOPGS = 100,
# RMINGS = 1e-4: the scalar iteration written out afresh in R, with Fortran's
# (T4,I4,T16,I4,T25,2E12.4) layout. Run once:
#   Rscript make_ma_fit_trace.R > ma_fit_trace_scalar.txt
fortranE <- function(x, w = 12, d = 4) {
  if (x == 0) return(formatC(paste0("0.", strrep("0", d), "E+00"), width = w))
  e <- floor(log10(abs(x))) + 1
  m <- round(abs(x) / 10^e, d)
  if (m >= 1) { m <- m / 10; e <- e + 1 }
  digits <- formatC(round(m * 10^d), width = d, flag = "0")
  formatC(paste0(if (x < 0) "-" else "", "0.", digits, "E", if (e < 0) "-" else "+",
                 formatC(abs(e), width = 2, flag = "0")), width = w)
}
g0 <- 1.25; g1 <- 0.5
obj <- function(B, P) abs(g0 - P - B * B * P) + abs(g1 - B * P)
cat(sprintf("%12s%12s%12s%12s\n", "Iteration", "Stephalving", "Steplength", "SSR"))
B <- 0; P <- 0; oldB <- 0; oldP <- 0; Fref <- abs(g0) + abs(g1); s <- 1
for (it in 1:500) {
  P <- g0 / (1 + B * B)
  B <- g1 / P
  h <- 0
  accepted <- FALSE
  while (h <= 10) {
    tB <- s * B + (1 - s) * oldB; tP <- s * P + (1 - s) * oldP
    Ft <- obj(tB, tP)
    if (Ft <= Fref) {
      Fref <- Ft; B <- tB; oldB <- tB; P <- tP; oldP <- tP
      if (h == 0) s <- min(2 * s, 1)
      accepted <- TRUE; break
    } else if (s < 1e-4) {
      Fref <- Ft; B <- tB; oldB <- tB; P <- tP; oldP <- tP
      accepted <- TRUE; break
    }
    s <- s * 0.5; h <- h + 1
  }
  F <- obj(B, P)
  cat(sprintf("   %4d        %4d     %s%s\n", it, min(h, 10), fortranE(s), fortranE(F)))
  if (F < 1e-8) break
}
