# Reference values for the rotation tests, computed with R's GPArotation
# (Debian package r-cran-gparotation 2022.10):
#   Rscript make_gparotation_reference.R > gparotation_reference.txt
# GPArotation scales the Crawford-Ferguson family by 1/4 and reports
# McCammon's entropy as log(Q1/Q2); both are turned to the scale of our
# criteria here (times 4, exp). The engines' references are the criterion
# values GPForth / GPFoblq reach from the identity start with eps = 1e-6.
suppressMessages(library(GPArotation))
options(digits = 17)

L6x2 <- matrix(c(0.70, 0.30,
                 0.65, 0.35,
                 0.60, 0.25,
                 0.40, -0.50,
                 0.45, -0.55,
                 0.35, -0.45), ncol = 2, byrow = TRUE)
L9x3 <- matrix(c(0.62, 0.38, 0.21,
                 0.58, 0.41, 0.17,
                 0.66, 0.33, 0.24,
                 0.51, -0.42, 0.29,
                 0.55, -0.47, 0.22,
                 0.49, -0.39, 0.31,
                 0.47, 0.12, -0.52,
                 0.53, 0.09, -0.48,
                 0.44, 0.15, -0.57), ncol = 3, byrow = TRUE)
# Partially specified targets: 9 marks an unspecified cell.
T6x2 <- matrix(c(0.8, 0,
                 9, 0,
                 9, 0,
                 0, 9,
                 0, 9,
                 0, 9), ncol = 2, byrow = TRUE)
T9x3 <- matrix(c(0.7, 0, 0,
                 9, 0, 0,
                 9, 9, 9,
                 0, 9, 0,
                 0, 9, 0,
                 9, 9, 9,
                 0, 0, 9,
                 0, 0, 9,
                 9, 9, 9), ncol = 3, byrow = TRUE)
mats <- list(L6x2 = list(L = L6x2, T = T6x2), L9x3 = list(L = L9x3, T = T9x3))

emit_matrix <- function(tag, name, X) {
  cat(tag, name, nrow(X), ncol(X), "\n")
  for (i in seq_len(nrow(X))) cat(format(X[i, ], digits = 17), "\n")
}

criteria <- function(L, T) {
  p <- nrow(L); m <- ncol(L)
  W <- 1 * (abs(T - 9) >= 1e-9)
  Tz <- T * W
  list(
    list("CRAWFER", 0.3, "cf", list(kappa = 0.3), 4),
    list("CF-VARIMAX", 0, "cf", list(kappa = 1 / p), 4),
    list("CF-QUARTIMAX", 0, "cf", list(kappa = 0), 4),
    list("CF-FACPARSIM", 0, "cf", list(kappa = 1), 4),
    list("CF-EQUAMAX", 0, "cf", list(kappa = m / (2 * p)), 4),
    list("CF-PARSIMAX", 0, "cf", list(kappa = (m - 1) / (p + m - 2)), 4),
    list("MINENT1", 0, "mccammon", NULL, "exp"),
    list("INFOMAX", 0, "infomax", NULL, 1),
    list("GEOMIN", 0.01, "geomin", list(delta = 0.01), 1),
    list("GEOMIN", 0.05, "geomin", list(delta = 0.05), 1),
    list("TARGET", 0, "pst", list(W = W, Target = Tz), 1))
}

ours <- function(f, scale) if (identical(scale, "exp")) exp(f) else f * scale

for (name in names(mats)) {
  L <- mats[[name]]$L; T <- mats[[name]]$T
  emit_matrix("matrix", name, L)
  emit_matrix("target", name, T)
  for (cr in criteria(L, T)) {
    vgQ <- get(paste0("vgQ.", cr[[3]]), envir = asNamespace("GPArotation"))
    f <- do.call(vgQ, c(list(L), cr[[4]]))$f
    cat("value", name, cr[[1]], format(cr[[2]], digits = 17), format(ours(f, cr[[5]]), digits = 17), "\n")
    for (engine in c("orthogonal", "oblique")) {
      rot <- if (engine == "orthogonal") GPForth else GPFoblq
      r <- tryCatch(rot(L, method = cr[[3]], methodArgs = cr[[4]], eps = 1e-6, maxit = 20000),
                    error = function(e) NULL)
      if (is.null(r) || !isTRUE(r$convergence)) next
      fr <- do.call(vgQ, c(list(r$loadings), cr[[4]]))$f
      cat(engine, name, cr[[1]], format(cr[[2]], digits = 17), format(ours(fr, cr[[5]]), digits = 17), "\n")
    }
  }
}
