#pragma once
// The special functions of the reference fits and the smoothing: a logarithm
// with a floor, the log-gamma function (Lanczos, six terms), digamma and
// trigamma (recurrence up to 5, then their asymptotic series), and, for the
// distribution functions of the gamma and beta targets, the regularised
// incomplete gamma and beta functions of Boost.Math.
#include <iostream>

namespace bootstrap {

// ln(max(x, 1e-322)): every x at or below the floor gives about -741.444.
double safe_log(double x);

// ln Gamma(x) for x > 0, to about 1e-10. A non-positive x stops the run
// through assert1 with the tag "gammln arg".
double gammln(double x, std::ostream& console = std::cout);

// psi(x) and psi'(x), by x -> x + 1 until x >= 5 (at least one step), then
// the series; the series' last coefficients (0.46/120 for psi, 1/45 for
// psi') limit the accuracy to about 1e-8 near x = 5. An |x| below 1e-16 met
// on the way gives 1e99, and so does an x that 1000 steps cannot carry to 5
// (below -995, or -inf).
double digamma(double x);
double trigamma(double x);

// P(shape, x), the regularised lower incomplete gamma function: 0 for
// x <= 0, 1 for x = +inf. shape > 0.
double regularized_gamma_lower(double shape, double x);

// I_x(a, b), the regularised incomplete beta function: 0 for x <= 0, 1 for
// x >= 1. a, b > 0.
double regularized_beta(double a, double b, double x);

}  // namespace bootstrap
