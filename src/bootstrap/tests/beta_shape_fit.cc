/*
 * Fits the two beta shapes by maximum likelihood. The sample is first reduced to its size and two
 * log sums, from which the objective, gradient and Hessian are computed without going back to the
 * data. The starting shapes come from the sample's mean and spread instead. The Newton iteration
 * takes its start in p and overwrites it with the best point it has seen.
 */
#include "bootstrap/tests/beta_shape_fit.h"

#include <algorithm>
#include <cmath>

#include "bootstrap/tests/linear_algebra.h"
#include "bootstrap/tests/special_functions.h"
#include "util/condition_codes.h"

namespace bootstrap {

namespace {

constexpr double kOutside = 1e99;
constexpr double kRidgeIncrement = 1e-6;
constexpr int kHalvings = 5;

}  // namespace

BetaLogSums beta_log_sums(const Vector& x) {
  BetaLogSums sums;
  sums.n = x.size();
  for (int i = 1; i <= x.size(); ++i) sums.log_sums[0] += safe_log(x(i));
  for (int i = 1; i <= x.size(); ++i) sums.log_sums[1] += safe_log(1.0 - x(i));
  return sums;
}

ShapePair beta_starting_shapes(const Vector& x) {
  const int n = x.size();
  double sum = 0.0;
  for (int i = 1; i <= n; ++i) sum += x(i);
  const double m = sum / n;
  double SS = 0.0;
  for (int i = 1; i <= n; ++i) SS += (x(i) - m) * (x(i) - m);
  // For x = 0.2, 0.4, 0.6: m = 0.4, SS = 0.08 and C = 0.24 / 0.08 - 1 = 2, so the start is a =
  // 0.8, b = 1.2.
  const double C = m * (1.0 - m) / SS - 1.0;
  ShapePair p{m * C, (1.0 - m) * C};
  for (double& shape : p) {
    // Negated so that a NaN, as from an empty sample where m is 0 / 0, also becomes 0.1.
    if (!(shape > 0.0)) shape = 0.1;
  }
  return p;
}

double beta_negative_loglik(const BetaLogSums& sums, const ShapePair& p) {
  const double a = p[0];
  const double b = p[1];
  // The huge value makes a Newton step to a shape at or below 0 look worse than the old point,
  // which sends it into the halving loop and keeps such shapes away from gammln.
  if (a <= 0.0 || b <= 0.0) return kOutside;
  return -(a * sums.log_sums[0] + b * sums.log_sums[1]) + sums.n * (gammln(a) + gammln(b) - gammln(a + b));
}

void beta_gradient(const BetaLogSums& sums, const ShapePair& p, ShapePair& g) {
  const double psi_ab = digamma(p[0] + p[1]);
  g[0] = sums.n * (digamma(p[0]) - psi_ab) - sums.log_sums[0];
  g[1] = sums.n * (digamma(p[1]) - psi_ab) - sums.log_sums[1];
}

void beta_hessian(const BetaLogSums& sums, const ShapePair& p, ShapePair& g, Matrix& H) {
  const double tri_ab = trigamma(p[0] + p[1]);
  H.assign(2, 2, 0.0);
  H(1, 1) = sums.n * (trigamma(p[0]) - tri_ab);
  H(2, 1) = -sums.n * tri_ab;
  H(1, 2) = H(2, 1);
  H(2, 2) = sums.n * (trigamma(p[1]) - tri_ab);
  beta_gradient(sums, p, g);
}

void beta_newton_raphson(const BetaLogSums& sums, ShapePair& p, double tol, int maxit, std::ostream& console) {
  if (maxit < 1) return;
  double f_best = beta_negative_loglik(sums, p);
  ShapePair best = p;
  for (int j = 1;; ++j) {
    ShapePair g{};
    Matrix H;
    beta_hessian(sums, p, g, H);
    if (ridge_to_positive_definite(H, kRidgeIncrement) != kConditionOk) break;
    const double f0 = beta_negative_loglik(sums, p);
    Vector delta(2);
    // The step solves H delta = -g; delta holds the right side first and the solution after
    // lubksb.
    delta(1) = -g[0];
    delta(2) = -g[1];
    IntVector indx(2);
    double parity = 0.0;
    ludcmp(H, indx, parity, console);
    lubksb(H, indx, delta, console);

    const ShapePair p_old = p;
    p = {p_old[0] + delta(1), p_old[1] + delta(2)};
    double f = beta_negative_loglik(sums, p);
    if (f > f0) {
      double t = 0.5;
      for (int halving = 1; halving <= kHalvings; ++halving, t *= 0.5) {
        // Each trial starts again from p_old, so t = 0.5, 0.25, ..., 0.03125 are fractions of the
        // full step, not of the trial before.
        p = {p_old[0] + t * delta(1), p_old[1] + t * delta(2)};
        f = beta_negative_loglik(sums, p);
        if (f < f0) break;
      }
    }
    beta_gradient(sums, p, g);
    // An iteration may end above f0 when no halving helped, so the best point is kept apart from
    // the current one.
    if (f < f_best) {
      best = p;
      f_best = f;
    }
    // Relative to max(|f|, 1), so that a value near 0 cannot divide by zero.
    if ((std::abs(g[0]) + std::abs(g[1])) / std::max(std::abs(f), 1.0) <= tol || j == maxit) break;
  }
  p = best;
}

}  // namespace bootstrap
