#include "bootstrap/tests/smoothing_model.h"

#include <algorithm>
#include <cassert>
#include <cmath>

#include "bootstrap/tests/special_functions.h"
#include "bootstrap/tests/transformation_products.h"

namespace bootstrap {

namespace {

constexpr double kExpCeiling = 695.0;
constexpr double kInverseRootTwoPi = 0.3989422804014327;

}  // namespace

double guarded_exp(double x) { return std::exp(std::min(x, kExpCeiling)); }

double beta_function(double a, double b, std::ostream& console) {
  return guarded_exp(gammln(a, console) + gammln(b, console) - gammln(a + b, console));
}

SmoothingModel::SmoothingModel(const SmoothingControl& settings, const Vector& sample, std::ostream& console)
    : control(settings), z(sample) {
  if (control.Ntarget == kGammaTarget) {
    log_normaliser = gammln(control.VALPAR3, console);
    normaliser = guarded_exp(log_normaliser);
  }
  if (control.Ntarget == kBetaTarget) {
    log_normaliser = gammln(control.VALPAR3, console) + gammln(control.VALPAR4, console) -
                     gammln(control.VALPAR3 + control.VALPAR4, console);
    normaliser = beta_function(control.VALPAR3, control.VALPAR4, console);
  }
}

// The target densities and their first two derivatives (order says how many
// are wanted):
//   normal: f = phi(u), f' = -u f, f'' = (u^2 - 1) f
//   gamma:  f = u^(alpha-1) e^-u / Gamma(alpha), u >= 0
//   beta:   f = u^(a-1) (1-u)^(b-1) / B(a, b), 0 <= u <= 1
// Inside the support the gamma and beta densities are formed from their
// logarithms, and their derivatives as f times the derivative of ln f: the
// powers and the normaliser on their own overflow where the density does
// not (u^(alpha-1) beyond u = 5.4 for a shape of 420, Gamma(alpha) beyond a
// shape of 171), and their quotient would be Inf or NaN. At an end of the
// support, where a density or a derivative is 0 or infinite, the powers
// are exact.
SmoothingModel::TargetValues SmoothingModel::target_at(double u, int order) const {
  TargetValues v;
  switch (control.Ntarget) {
    case kNormalTarget:
      v.f = kInverseRootTwoPi * guarded_exp(-u * u / 2.0);
      if (order >= 1) v.f1 = -u * v.f;
      if (order >= 2) v.f2 = (u * u - 1.0) * v.f;
      break;
    case kGammaTarget: {
      if (u < 0.0) break;
      const double alpha = control.VALPAR3;
      if (u > 0.0) {
        v.f = guarded_exp((alpha - 1.0) * std::log(u) - u - log_normaliser);
        const double r = (alpha - 1.0) / u;
        if (order >= 1) v.f1 = v.f * (r - 1.0);
        if (order >= 2) v.f2 = v.f * ((alpha - 2.0) / u * r - 2.0 * r + 1.0);
        break;
      }
      v.f = std::pow(u, alpha - 1.0) / normaliser;
      if (order >= 1) v.f1 = ((alpha - 1.0) * std::pow(u, alpha - 2.0) - std::pow(u, alpha - 1.0)) / normaliser;
      if (order >= 2) {
        v.f2 = ((alpha - 1.0) * (alpha - 2.0) * std::pow(u, alpha - 3.0) - 2.0 * (alpha - 1.0) * std::pow(u, alpha - 2.0) +
                std::pow(u, alpha - 1.0)) /
               normaliser;
      }
      break;
    }
    case kBetaTarget: {
      if (u < 0.0 || u > 1.0) break;
      const double a = control.VALPAR3;
      const double b = control.VALPAR4;
      const double w = 1.0 - u;
      if (u > 0.0 && w > 0.0) {
        v.f = guarded_exp((a - 1.0) * std::log(u) + (b - 1.0) * std::log(w) - log_normaliser);
        const double ru = (a - 1.0) / u;
        const double rw = (b - 1.0) / w;
        if (order >= 1) v.f1 = v.f * (ru - rw);
        if (order >= 2) v.f2 = v.f * ((a - 2.0) / u * ru - 2.0 * ru * rw + (b - 2.0) / w * rw);
        break;
      }
      v.f = std::pow(u, a - 1.0) * std::pow(w, b - 1.0) / normaliser;
      if (order >= 1) {
        v.f1 = ((a - 1.0) * std::pow(u, a - 2.0) * std::pow(w, b - 1.0) -
                (b - 1.0) * std::pow(u, a - 1.0) * std::pow(w, b - 2.0)) /
               normaliser;
      }
      if (order >= 2) {
        v.f2 = ((a - 1.0) * (a - 2.0) * std::pow(u, a - 3.0) * std::pow(w, b - 1.0) -
                2.0 * (a - 1.0) * (b - 1.0) * std::pow(u, a - 2.0) * std::pow(w, b - 2.0) +
                (b - 1.0) * (b - 2.0) * std::pow(u, a - 1.0) * std::pow(w, b - 3.0)) /
               normaliser;
      }
      break;
    }
    default:
      assert(false && "Ntarget is checked by the reference fit");
  }
  return v;
}

void SmoothingModel::multiply_quadratic_factor(int i, const Vector& theta) {
  if (i == 0) {
    coefpp(1) = guarded_exp(theta(2));
    return;
  }
  multiply_rounded(coefpp, 2 * i - 1, quadratic_factor(theta, i));
}

void SmoothingModel::build_transformation_coefficients(const Vector& theta) {
  const int n = theta.size();
  assert(n >= 2 && n % 2 == 0);
  const int k = n / 2;
  coefpp.assign(n - 1, 0.0);
  coefndp.assign(n, 0.0);
  for (int i = 0; i <= k - 1; ++i) multiply_quadratic_factor(i, theta);
  coefndp(1) = theta(1);
  for (int c = 1; c <= n - 1; ++c) coefndp(c + 1) = coefpp(c) / c;
}

double SmoothingModel::transformation_value(double x) const {
  return horner(coefndp.size(), [this](int c) { return coefndp(c); }, x);
}

double SmoothingModel::transformation_slope(double x) const {
  return horner(coefpp.size(), [this](int c) { return coefpp(c); }, x);
}

double SmoothingModel::target_density(double x) const { return target_at(transformation_value(x), 0).f; }
double SmoothingModel::target_density_derivative(double x) const { return target_at(transformation_value(x), 1).f1; }
double SmoothingModel::target_density_second_derivative(double x) const {
  return target_at(transformation_value(x), 2).f2;
}

double SmoothingModel::smoothing_objective(const Vector& theta) {
  assert(control.objective_kind == kNegativeLogLikelihood);
  return mean_negative_log_likelihood(theta);
}

// F = -(1/N) sum ln(max(f(T(z_i)) T'(z_i), 1e-322))
double SmoothingModel::mean_negative_log_likelihood(const Vector& theta) {
  build_transformation_coefficients(theta);
  const int N = z.size();
  double sum = 0.0;
  for (int i = 1; i <= N; ++i) {
    const double p = target_at(transformation_value(z(i)), 0).f * transformation_slope(z(i));
    sum += safe_log(p);
  }
  return -(1.0 / N) * sum;
}

}  // namespace bootstrap
