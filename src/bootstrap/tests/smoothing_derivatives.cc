// Gradient and Hessian of the smoothing objective: the coefficients of the
// parameter derivatives of T' and T, formed by the same rounded stepwise
// products as T' itself with the factor of each parameter replaced by its
// derivative, and from them the derivatives of p(z) = f(T(z)) T'(z):
//   dp/dj     = f'(T) T_j T' + f(T) T'_j
//   d2p/dj dk = f''(T) T_j T_k T' + f'(T) T_jk T' + f'(T) T_j T'_k + f'(T) T_k T'_j + f(T) T'_jk
#include <algorithm>
#include <cassert>
#include <cmath>
#include <utility>

#include "bootstrap/tests/smoothing_model.h"
#include "bootstrap/tests/transformation_products.h"

namespace bootstrap {

namespace {

constexpr double kSmallestDenominator = 1e-8;

// v kept at least 1e-8 in magnitude; 0 counts as positive.
double clamped(double v) {
  if (std::abs(v) >= kSmallestDenominator) return v;
  return v < 0.0 ? -kSmallestDenominator : kSmallestDenominator;
}

// How the factor of the running product at step i >= 1 enters the product of
// one derivative: 0 as q_i itself, 1 replaced by its derivative in a_i,
// 2 in b_i, 3 by its second derivative in a_i.
enum FactorRole { kItself = 0, kInA = 1, kInB = 2, kSecondInA = 3 };

QuadraticFactor factor_in_role(const Vector& theta, int i, int role) {
  switch (role) {
    case kInA:
      return factor_derivative_in_a(theta, i);
    case kInB:
      return factor_derivative_in_b();
    case kSecondInA:
      return factor_second_derivative_in_a();
    default:
      return quadratic_factor(theta, i);
  }
}

int first_derivative_role(int j) { return is_a_parameter(j) ? kInA : kInB; }

// exp(t2) q_1 ... q_{k-1} with the factors in their roles, into product (n - 1).
void rounded_product(const Vector& theta, const IntVector& role, Vector& product) {
  const int k = theta.size() / 2;
  product.fill(0.0);
  product(1) = guarded_exp(theta(2));
  for (int i = 1; i <= k - 1; ++i) multiply_rounded(product, 2 * i - 1, factor_in_role(theta, i, role(i)));
}

}  // namespace

void SmoothingModel::build_first_derivative_coefficients(const Vector& theta) {
  const int n = theta.size();
  const int k = n / 2;
  dcoefpp.assign(n - 1, n - 1, 0.0);
  dcoefndp.assign(n, n, 0.0);
  dcoefpp_global_line.assign(n - 1, 0.0);
  IntVector role(std::max(k - 1, 0), kItself);
  for (int j = 2; j <= n; ++j) {
    // t2: exp(t2) is its own derivative, so no factor is replaced.
    role.fill(kItself);
    if (j >= 3) role(factor_of_parameter(j)) = first_derivative_role(j);
    rounded_product(theta, role, dcoefpp_global_line);
    for (int c = 1; c <= n - 1; ++c) dcoefpp(j - 1, c) = dcoefpp_global_line(c);
  }
  dcoefndp(1, 1) = 1.0;
  for (int j = 2; j <= n; ++j) {
    for (int c = 1; c <= n - 1; ++c) dcoefndp(j, c + 1) = dcoefpp(j - 1, c) / c;
  }
}

void SmoothingModel::build_second_derivative_coefficients(const Vector& theta) {
  const int n = theta.size();
  const int k = n / 2;
  hesscoefpp.assign(n - 1, n - 1, n - 1, 0.0);
  hesscoefndp.assign(n, n, n, 0.0);
  hesscoefpp_global_partial.assign(n - 1, 0.0);
  IntVector role(std::max(k - 1, 0), kItself);
  for (int j = 2; j <= n; ++j) {
    for (int l = 2; l <= j; ++l) {
      role.fill(kItself);
      if (j >= 3 && l >= 3 && factor_of_parameter(j) == factor_of_parameter(l)) {
        // q_i is linear in b_i and its mixed derivative in (a_i, b_i) is 0.
        if (!(is_a_parameter(j) && is_a_parameter(l))) continue;
        role(factor_of_parameter(j)) = kSecondInA;
      } else {
        if (j >= 3) role(factor_of_parameter(j)) = first_derivative_role(j);
        if (l >= 3) role(factor_of_parameter(l)) = first_derivative_role(l);
      }
      rounded_product(theta, role, hesscoefpp_global_partial);
      for (int c = 1; c <= n - 1; ++c) {
        hesscoefpp(j - 1, l - 1, c) = hesscoefpp_global_partial(c);
        hesscoefndp(j, l, c + 1) = hesscoefpp_global_partial(c) / c;
      }
    }
  }
}

double SmoothingModel::transformation_value_derivative(double x, int j) const {
  return horner(dcoefndp.cols(), [this, j](int c) { return dcoefndp(j, c); }, x);
}

double SmoothingModel::transformation_slope_derivative(double x, int j) const {
  if (j == 1) return 0.0;
  return horner(dcoefpp.cols(), [this, j](int c) { return dcoefpp(j - 1, c); }, x);
}

double SmoothingModel::transformation_value_second_derivative(double x, int j, int k) const {
  if (j < k) std::swap(j, k);
  return horner(hesscoefndp.dim3(), [this, j, k](int c) { return hesscoefndp(j, k, c); }, x);
}

double SmoothingModel::transformation_slope_second_derivative(double x, int j, int k) const {
  if (j == 1 || k == 1) return 0.0;
  if (j < k) std::swap(j, k);
  return horner(hesscoefpp.dim3(), [this, j, k](int c) { return hesscoefpp(j - 1, k - 1, c); }, x);
}

double SmoothingModel::density_first_derivative(double x, int j) const {
  const TargetValues t = target_at(transformation_value(x), 1);
  return t.f1 * transformation_value_derivative(x, j) * transformation_slope(x) +
         t.f * transformation_slope_derivative(x, j);
}

double SmoothingModel::density_second_derivative(double x, int j, int k) const {
  const TargetValues t = target_at(transformation_value(x), 2);
  const double slope = transformation_slope(x);
  const double Tj = transformation_value_derivative(x, j);
  const double Tk = transformation_value_derivative(x, k);
  return t.f2 * Tj * Tk * slope + t.f1 * transformation_value_second_derivative(x, j, k) * slope +
         t.f1 * Tj * transformation_slope_derivative(x, k) + t.f1 * Tk * transformation_slope_derivative(x, j) +
         t.f * transformation_slope_second_derivative(x, j, k);
}

void SmoothingModel::smoothing_gradient(const Vector& theta, Vector& g) {
  assert(control.objective_kind == kNegativeLogLikelihood);
  negative_log_likelihood_gradient(theta, g);
}

void SmoothingModel::smoothing_hessian(const Vector& theta, Matrix& H) {
  assert(control.objective_kind == kNegativeLogLikelihood);
  negative_log_likelihood_hessian(theta, H);
}

void SmoothingModel::smoothing_gradient_and_hessian(const Vector& theta, Vector& g, Matrix& H) {
  smoothing_hessian(theta, H);
  for (int j = 1; j <= H.rows(); ++j) {
    for (int k = 1; k < j; ++k) H(k, j) = H(j, k);
  }
  smoothing_gradient(theta, g);
}

// g_j = -(1/N) sum (dp/dj)(z_i) / D_i, D_i = c(f(T(z_i))) c(T'(z_i))
void SmoothingModel::negative_log_likelihood_gradient(const Vector& theta, Vector& g) {
  const int n = theta.size();
  const int N = z.size();
  build_transformation_coefficients(theta);
  build_first_derivative_coefficients(theta);
  Vector sum(n, 0.0);
  for (int i = 1; i <= N; ++i) {
    const double x = z(i);
    const TargetValues t = target_at(transformation_value(x), 1);
    const double slope = transformation_slope(x);
    const double D = clamped(t.f) * clamped(slope);
    for (int j = 1; j <= n; ++j) {
      const double pj = t.f1 * transformation_value_derivative(x, j) * slope + t.f * transformation_slope_derivative(x, j);
      sum(j) += pj / D;
    }
  }
  g.assign(n, 0.0);
  for (int j = 1; j <= n; ++j) g(j) = -(1.0 / N) * sum(j);
}

// H_jk = -(1/N) sum [(d2p/dj dk)(z_i) / D_i - (dp/dj)(z_i) (dp/dk)(z_i) / D_i^2], k <= j
void SmoothingModel::negative_log_likelihood_hessian(const Vector& theta, Matrix& H) {
  const int n = theta.size();
  const int N = z.size();
  build_transformation_coefficients(theta);
  build_first_derivative_coefficients(theta);
  build_second_derivative_coefficients(theta);
  Matrix sum(n, n, 0.0);
  Vector Tj(n), Tpj(n), pj(n);
  for (int i = 1; i <= N; ++i) {
    const double x = z(i);
    const TargetValues t = target_at(transformation_value(x), 2);
    const double slope = transformation_slope(x);
    const double D = clamped(t.f) * clamped(slope);
    for (int j = 1; j <= n; ++j) {
      Tj(j) = transformation_value_derivative(x, j);
      Tpj(j) = transformation_slope_derivative(x, j);
      pj(j) = t.f1 * Tj(j) * slope + t.f * Tpj(j);
    }
    for (int j = 1; j <= n; ++j) {
      for (int k = 1; k <= j; ++k) {
        const double pjk = t.f2 * Tj(j) * Tj(k) * slope + t.f1 * transformation_value_second_derivative(x, j, k) * slope +
                           t.f1 * Tj(j) * Tpj(k) + t.f1 * Tj(k) * Tpj(j) +
                           t.f * transformation_slope_second_derivative(x, j, k);
        sum(j, k) += pjk / D - pj(j) * pj(k) / (D * D);
      }
    }
  }
  H.assign(n, n, 0.0);
  for (int j = 1; j <= n; ++j) {
    for (int k = 1; k <= j; ++k) H(j, k) = -(1.0 / N) * sum(j, k);
  }
}

}  // namespace bootstrap
