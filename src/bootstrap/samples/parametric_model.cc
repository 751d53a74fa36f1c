/*
 * Turns a fitted-model record into the matrices that samples are simulated from, and tells
 * beforehand whether that can be done. The covariances Psi and Theta come as pivots and a unit
 * lower triangle, and ldl_root makes a square root of each. The check returns the first fault as
 * text, or an empty string, and must come before the conversion, which tests nothing itself.
 * P-technique models take a separate, shorter check.
 */
#include "bootstrap/samples/parametric_model.h"

#include <cassert>
#include <cmath>
#include <string>

#include "model/companion_modulus.h"
#include "model/lag0_root.h"
#include "util/fortran_format.h"
#include "util/matrix_algebra.h"
#include "util/matrix_helpers.h"

// The root is Lo times the square roots of the pivots, so root times its transpose gives Lo D Lo'.
// For d = (4, 9) and k = (0.5) the rows of root are (2, 0) and (1, 3), and the covariance has rows
// (4, 2) and (2, 10).
void ldl_root(const Vector& d, const Vector& k, Matrix& root) {
  const int n = d.size();
  assert(k.size() == n * (n - 1) / 2);
  Matrix Lo = identity_matrix(n);
  // k holds the part below the diagonal row by row: for n = 3 it is (2,1), (3,1), (3,2).
  int next = 1;
  for (int i = 2; i <= n; ++i)
    for (int j = 1; j < i; ++j) Lo(i, j) = k(next++);
  root.assign(n, n, 0.0);
  for (int j = 1; j <= n; ++j) {
    const double sd = std::sqrt(d(j));
    for (int i = 1; i <= n; ++i) root(i, j) = Lo(i, j) * sd;
  }
}

ParametricModel parametric_model_from_record(const FittedModelRecord& record) {
  ParametricModel model;
  model.load_com = record.load;
  model.A_com = record.A;
  model.B_com = record.B;
  ldl_root(record.dpsi, record.kpsi, model.psiroot);
  ldl_root(record.dtheta, record.ktheta, model.thetaroot);
  model.eps_com = record.eps;
  model.rhoval = record.rho;
  model.xival = record.xi;
  model.phi0 = lag_block(record.phi, 0);
  return model;
}

namespace {

std::string variable(const NameList& mnames, int i) { return "variable " + name_or_number(mnames, i); }

std::string is_negative(double x) { return " is negative: " + free_format_number(x); }

std::string sigma0_root_fault(const FittedModelRecord& record, std::ostream& report) {
  const std::string fault =
      "the square root of the implied lag-0 correlations its P-technique samples are drawn from is not finite";
  const Matrix phi0 = lag_block(record.phi, 0);
  // The root of a Sigma0 that is not finite may come out finite, and
  // meaningless.
  if (!all_finite(record.load) || !all_finite(phi0)) return fault;
  Matrix root;
  sigma0_root(record.load, phi0, root, report);
  return all_finite(root) ? "" : fault;
}

}  // namespace

std::string why_samples_cannot_be_drawn(const FittedModelRecord& record, bool pfactor, const NameList& mnames,
                                        std::ostream& report) {
  // P-technique samples rest on the loadings and the lag-0 factor correlations alone, so the tests
  // on weights, variances and pivots do not apply.
  if (pfactor) return sigma0_root_fault(record, report);
  const struct {
    const char* what;
    bool finite;
  } values[] = {{"loadings", all_finite(record.load)},
                {"AR weights", all_finite(record.A)},
                {"MA weights", all_finite(record.B)},
                {"unique variances", all_finite(record.eps)},
                {"specific AR coefficients", all_finite(record.rho)},
                {"specific variances", all_finite(record.xi)}};
  // Finiteness comes first because comparisons with NaN are false: a NaN variance would pass the
  // sign tests below. The pivots are not in this table; the root tests at the end catch theirs.
  for (const auto& v : values)
    if (!v.finite) return std::string("its ") + v.what + " hold a value that is not finite";
  for (int i = 1; i <= record.eps.size(); ++i)
    if (record.eps(i) < 0.0) return "the unique variance of " + variable(mnames, i) + is_negative(record.eps(i));
  for (int i = 1; i <= record.xi.size(); ++i)
    if (record.xi(i) < 0.0) return "the specific variance of " + variable(mnames, i) + is_negative(record.xi(i));
  for (int j = 1; j <= record.dpsi.size(); ++j)
    if (record.dpsi(j) < 0.0)
      return "pivot " + std::to_string(j) + " of its shock covariance Psi" + is_negative(record.dpsi(j));
  for (int j = 1; j <= record.dtheta.size(); ++j)
    if (record.dtheta(j) < 0.0)
      return "pivot " + std::to_string(j) + " of its initial-state covariance Theta" + is_negative(record.dtheta(j));
  // A coefficient of 1 (the fit's bound) leaves its innovations without
  // variance and still simulates.
  for (int i = 1; i <= record.rho.size(); ++i)
    if (std::abs(record.rho(i)) > 1.0)
      return "the specific AR coefficient of " + variable(mnames, i) + " is " + free_format_number(record.rho(i)) +
             ", outside [-1, 1]";
  // No AR matrices means nothing to test. A modulus of exactly 1 is refused, unlike a specific
  // coefficient of 1.
  if (record.A.dim1() > 0) {
    double modulus = 0.0;
    const int code = companion_max_modulus(record.A, modulus);
    if (code == kModulusBeyondUnitCircle || (code == kModulusWithinUnitCircle && !(modulus < 1.0)))
      return "its AR weights are not stationary (the largest eigenvalue modulus of their companion matrix is " +
             free_format_number(modulus) + ", not below 1)";
  }
  // A pivot or lower part that is not a number, or a product that
  // overflows, leaves a root that is not finite.
  Matrix root;
  // The same function builds the roots used for sampling, so what is tested here is what would be
  // used.
  ldl_root(record.dpsi, record.kpsi, root);
  if (!all_finite(root)) return "the square root of its shock covariance Psi is not finite";
  ldl_root(record.dtheta, record.ktheta, root);
  if (!all_finite(root)) return "the square root of its initial-state covariance Theta is not finite";
  return "";
}

// A result of 0 can also mean a P-technique model, a model without AR weights, or a modulus not
// reported as within the unit circle.
double simulated_ar_modulus(const FittedModelRecord& record, bool pfactor) {
  if (pfactor || record.A.dim1() == 0) return 0.0;
  double modulus = 0.0;
  return companion_max_modulus(record.A, modulus) == kModulusWithinUnitCircle ? modulus : 0.0;
}
