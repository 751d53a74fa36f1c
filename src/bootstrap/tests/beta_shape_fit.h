#pragma once
// Maximum likelihood of the two beta shapes from the sums of ln x and
// ln(1 - x) over the sample: the negative log-likelihood less the constant
// S1 + S2, its gradient and Hessian, and a ridge-regularised Newton iteration
// with step halving.
#include <array>
#include <iostream>

#include "util/matrix.h"

namespace bootstrap {

// The sample's size and log_sums = (sum of safe_log(x), sum of
// safe_log(1 - x)); a value outside (0, 1) enters with the log's floor.
struct BetaLogSums {
  int n = 0;
  std::array<double, 2> log_sums{};
};

using ShapePair = std::array<double, 2>;  // (a, b)

// log_sums of x, and the moment start: with m the mean and SS the sum of
// squared deviations (not divided by n), C = m(1 - m)/SS - 1, a = mC,
// b = (1 - m)C, each replaced by 0.1 when it is not positive.
BetaLogSums beta_log_sums(const Vector& x);
ShapePair beta_starting_shapes(const Vector& x);

// -(a S1 + b S2) + n (ln Gamma(a) + ln Gamma(b) - ln Gamma(a + b)); 1e99
// when a or b is not positive.
double beta_negative_loglik(const BetaLogSums& sums, const ShapePair& p);
void beta_gradient(const BetaLogSums& sums, const ShapePair& p, ShapePair& g);
// H (2 x 2, resized) and the gradient g at p.
void beta_hessian(const BetaLogSums& sums, const ShapePair& p, ShapePair& g, Matrix& H);

// Newton's iteration from p: the Hessian is lifted by the ridge
// 2 |smallest eigenvalue| (plus 1e-6 when that is below 1e-16) when it is
// not positive definite; a full step that raises the value is halved up to
// five times (the point of the last trial standing if none is lower). Stops
// when (|g1| + |g2|) / max(|f|, 1) <= tol at the new point, or after maxit
// iterations, or when the Hessian is not finite; p returns the best point
// seen (unchanged when maxit < 1).
void beta_newton_raphson(const BetaLogSums& sums, ShapePair& p, double tol, int maxit,
                         std::ostream& console = std::cout);

}  // namespace bootstrap
