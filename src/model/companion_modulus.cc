#include "model/companion_modulus.h"

#include <cassert>
#include <cmath>

#include "model/companion_matrix.h"
#include "util/condition_codes.h"
#include "util/matrix_helpers.h"

bool companion_eigenvalues(const Matrix3& W, Matrix& E) {
  const int k = W.dim1();
  const int m = W.dim2();
  assert(k >= 1 && m >= 1);
  const int n = k * m;
  const Matrix C = companion_matrix(W, m, k);
  E.assign(n, 2, 0.0);
  const GeneralEigenCodes codes = general_matrix_eigenvalues(n, C, E);
  // An order-1 matrix is its own eigenvalue, and orders 1 and 2 need no
  // Hessenberg reduction: neither is a failure.
  const bool reduction_ok = codes.reduction == kConditionOk || (n <= 2 && codes.reduction == 1);
  const bool eigenvalues_ok =
      codes.eigenvalues == kConditionOk || (n == 1 && codes.eigenvalues == kOrderOneAnswered);
  return reduction_ok && eigenvalues_ok;
}

int companion_max_modulus(const Matrix3& W, double& max_modulus) {
  Matrix value_complex;
  int flag = companion_eigenvalues(W, value_complex) ? kModulusWithinUnitCircle : kModulusEigenFailure;
  // Weights that are not finite have no eigenvalues to speak of; their
  // modulus is not a number rather than the zeros the failed step leaves.
  bool not_a_number = false;
  for (int i = 1; i <= W.size(); ++i) not_a_number = not_a_number || !std::isfinite(W.data()[i - 1]);
  max_modulus = 0.0;
  for (int i = 1; i <= value_complex.rows(); ++i) {
    const double re = value_complex(i, 1);
    const double im = value_complex(i, 2);
    const double modulus = std::sqrt(re * re + im * im);
    if (std::isnan(modulus)) not_a_number = true;
    if (modulus > max_modulus) max_modulus = modulus;
  }
  if (not_a_number) max_modulus = std::nan("");
  if (!(max_modulus <= 1.0)) flag = kModulusBeyondUnitCircle;
  return flag;
}

Matrix3 negated_weights(const Matrix3& B) {
  Matrix3 negated = B;
  for (int i = 0; i < negated.size(); ++i) negated.data()[i] = -negated.data()[i];
  return negated;
}

int ma_max_modulus(const Matrix3& B, double& max_modulus) {
  return companion_max_modulus(negated_weights(B), max_modulus);
}
