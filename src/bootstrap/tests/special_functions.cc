#include "bootstrap/tests/special_functions.h"

#include <algorithm>
#include <boost/math/policies/policy.hpp>
#include <boost/math/special_functions/beta.hpp>
#include <boost/math/special_functions/gamma.hpp>
#include <cmath>

#include "bootstrap/tests/array_utilities.h"

namespace bootstrap {

namespace {

constexpr double kLogFloor = 1e-322;
constexpr double kPoleGuard = 1e-16;
constexpr double kPoleValue = 1e99;
constexpr double kSeriesStart = 5.0;
// Steps of the recurrence: enough for every argument above -995, where the
// callers' likelihoods are long undefined; an argument too far below (where
// x + 1 may even equal x) would keep the recurrence going for good.
constexpr int kRecurrenceSteps = 1000;

// Errors come back as values (NaN), never as exceptions across the run.
using QuietPolicy = boost::math::policies::policy<
    boost::math::policies::domain_error<boost::math::policies::errno_on_error>,
    boost::math::policies::pole_error<boost::math::policies::errno_on_error>,
    boost::math::policies::overflow_error<boost::math::policies::errno_on_error>,
    boost::math::policies::evaluation_error<boost::math::policies::errno_on_error>>;

}  // namespace

double safe_log(double x) { return std::log(std::max(x, kLogFloor)); }

double gammln(double x, std::ostream& console) {
  // Lanczos's approximation with gamma = 5 and six terms (Numerical Recipes).
  static constexpr double coef[] = {76.18009172947146,     -86.50532032941678,    24.01409824083091,
                                    -1.231739572450155,    0.001208650973866179,  -5.395239384953e-06};
  constexpr int terms = 6;
  assert1(x > 0.0, "gammln arg", console);
  const double t = x + 5.5;
  const Vector denominators = arithmetic_progression_real(x + 1.0, 1.0, terms);
  double sum = 0.0;
  for (int i = 1; i <= terms; ++i) sum += coef[i - 1] / denominators(i);
  const double ser = 1.000000000190015 + sum;
  return (x + 0.5) * std::log(t) - t + std::log(2.5066282746310007 * ser / x);
}

double digamma(double x) {
  // psi(x) = psi(x + 1) - 1/x carries x up to the range of the series.
  double S = 0.0;
  int steps = 0;
  do {
    if (std::abs(x) < kPoleGuard || ++steps > kRecurrenceSteps) return kPoleValue;
    S += 1.0 / x;
    x += 1.0;
  } while (x < kSeriesStart);
  const double c = x;
  const double c2 = c * c;
  const double t = (1.0 + (1.0 + (0.46 / c2 - 1.0) / (10.0 * c2)) / (6.0 * c)) / (2.0 * c);
  return safe_log(c) - t - S;
}

double trigamma(double x) {
  // psi'(x) = psi'(x + 1) + 1/x^2 likewise.
  double S = 0.0;
  int steps = 0;
  do {
    if (std::abs(x) < kPoleGuard || ++steps > kRecurrenceSteps) return kPoleValue;
    S += 1.0 / (x * x);
    x += 1.0;
  } while (x < kSeriesStart);
  const double c = x;
  const double c2 = c * c;
  const double T = (1.0 + (1.0 - (1.0 - 2.0 / (3.0 * c2)) / (5.0 * c2)) / (3.0 * c)) / (2.0 * c);
  return S + (1.0 + T) / c;
}

double regularized_gamma_lower(double shape, double x) {
  if (!(x > 0.0)) return 0.0;
  if (std::isinf(x)) return 1.0;
  return boost::math::gamma_p(shape, x, QuietPolicy());
}

double regularized_beta(double a, double b, double x) {
  if (!(x > 0.0)) return 0.0;
  if (x >= 1.0) return 1.0;
  return boost::math::ibeta(a, b, x, QuietPolicy());
}

}  // namespace bootstrap
