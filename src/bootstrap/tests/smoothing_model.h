#pragma once
// The model of the smoothing: the standardised sample z is taken to be such
// that T(z) follows the standard target (normal, gamma with scale 1 and shape
// VALPAR3, beta on [0, 1] with shapes VALPAR3 and VALPAR4), where T is a
// monotone polynomial of odd degree 2k - 1 with
//   T'(z) = exp(t2) q_1(z) ... q_{k-1}(z),  q_j(z) = 1 - 2 a_j z + (a_j^2 + b_j) z^2,
//   T(z)  = t1 + integral from 0 to z of T',
// so that z has the density p(z) = f(T(z)) T'(z). The parameters of a stage
// are theta = (t1, t2, a_1, b_1, ..., a_{k-1}, b_{k-1}), n = 2k of them.
// The objective is F(theta) = -(1/N) sum ln(max(p(z_i), 1e-322)); its
// gradient and Hessian are those of -(1/N) sum ln p(z_i) with each factor of
// the denominators f(T) T' kept at least 1e-8 in magnitude.
//
// Coefficient vectors are in ascending powers, constant term first. The
// running product that forms T' is rounded to single precision before each
// multiplication by the next factor (the factors, the products and the
// stored coefficients are double), and so are the products of the parameter
// derivatives. Every evaluation rebuilds the coefficient arrays from theta,
// which afterwards describe the last theta evaluated. Every exponential is
// guarded: exp(min(x, 695)).
#include <iostream>

#include "run/run_options.h"
#include "util/matrix.h"

namespace bootstrap {

inline constexpr int kNegativeLogLikelihood = 4;  // the one objective_kind

double guarded_exp(double x);

// B(a, b) = exp(gammln(a) + gammln(b) - gammln(a + b)).
double beta_function(double a, double b, std::ostream& console = std::cout);

class SmoothingModel {
 public:
  // Reads Ntarget, VALPAR3, VALPAR4 and objective_kind of control and the
  // standardised sample z (N = its size); both must outlive the model. A
  // gamma or beta target needs positive shapes (gammln stops the run
  // otherwise).
  SmoothingModel(const SmoothingControl& settings, const Vector& sample, std::ostream& console = std::cout);

  // F, g (n) and H (n x n; smoothing_hessian fills the lower triangle,
  // smoothing_gradient_and_hessian both), all at theta of size n = 2k.
  double smoothing_objective(const Vector& theta);
  void smoothing_gradient(const Vector& theta, Vector& g);
  void smoothing_hessian(const Vector& theta, Matrix& H);
  void smoothing_gradient_and_hessian(const Vector& theta, Vector& g, Matrix& H);

  // coefpp_global (n - 1): T'; coefndp_global (n): T.
  void build_transformation_coefficients(const Vector& theta);
  // dcoefpp_global row j - 1 (j = 2..n): dT'/dtheta_j; dcoefndp_global row j:
  // dT/dtheta_j, row 1 being (1, 0, ..., 0).
  void build_first_derivative_coefficients(const Vector& theta);
  // hesscoefpp_global(j - 1, k - 1, .) and hesscoefndp_global(j, k, .) for
  // 2 <= k <= j <= n: the second derivatives; zero for pairs with t1 and for
  // (a_i, b_i), (b_i, b_i).
  void build_second_derivative_coefficients(const Vector& theta);

  // At a point z, with the arrays of the last build.
  double transformation_value(double z) const;
  double transformation_slope(double z) const;
  double transformation_value_derivative(double z, int j) const;
  double transformation_slope_derivative(double z, int j) const;
  double transformation_value_second_derivative(double z, int j, int k) const;
  double transformation_slope_second_derivative(double z, int j, int k) const;
  double target_density(double z) const;                    // f(T(z))
  double target_density_derivative(double z) const;         // f'(T(z))
  double target_density_second_derivative(double z) const;  // f''(T(z))
  double density_first_derivative(double z, int j) const;
  double density_second_derivative(double z, int j, int k) const;

  const Vector& coefpp_global() const { return coefpp; }
  const Vector& coefndp_global() const { return coefndp; }
  const Matrix& dcoefpp_global() const { return dcoefpp; }
  const Matrix& dcoefndp_global() const { return dcoefndp; }
  const Matrix3& hesscoefpp_global() const { return hesscoefpp; }
  const Matrix3& hesscoefndp_global() const { return hesscoefndp; }

 private:
  // The target's value and first two derivatives at u = T(z), 0 outside
  // the support (which includes its end points).
  struct TargetValues {
    double f = 0.0, f1 = 0.0, f2 = 0.0;
  };
  TargetValues target_at(double u, int order) const;

  double mean_negative_log_likelihood(const Vector& theta);
  void negative_log_likelihood_gradient(const Vector& theta, Vector& g);
  void negative_log_likelihood_hessian(const Vector& theta, Matrix& H);
  void multiply_quadratic_factor(int i, const Vector& theta);

  const SmoothingControl& control;
  const Vector& z;
  double log_normaliser = 0.0;  // ln Gamma(alpha) or ln B(a, b)
  double normaliser = 1.0;      // Gamma(alpha) or B(a, b), at most exp(695)

  Vector coefpp;                    // (n - 1)
  Vector coefndp;                   // (n)
  Matrix dcoefpp;                   // (n - 1, n - 1)
  Matrix dcoefndp;                  // (n, n)
  Vector dcoefpp_global_line;       // (n - 1)
  Matrix3 hesscoefpp;               // (n - 1, n - 1, n - 1)
  Matrix3 hesscoefndp;              // (n, n, n)
  Vector hesscoefpp_global_partial;  // (n - 1)
};

}  // namespace bootstrap
