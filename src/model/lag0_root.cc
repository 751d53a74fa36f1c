/*
 * Draws correlated normal vectors in three layers. TRI factors a packed symmetric matrix,
 * sigma0_root builds the lag-0 matrix and unpacks its factor into a square lower matrix, and
 * sample_from_sigma0 fills x with independent deviates and multiplies them by that factor. A
 * rank-deficient or indefinite matrix does not stop the run: it travels upward in nzero, and only
 * a negative value leads to the note.
 */
#include "model/lag0_root.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <ostream>
#include <string>

#include "util/fatal_stop.h"
#include "util/fortran_format.h"
#include "util/matrix_algebra.h"

void TRI(double tolerance, const Vector& A, int N, Vector& T, double& det, int& nzero, double& rmin,
         std::ostream& report) {
  if (N <= 0) {
    stop_with_lines(report, " SUBROUTINE TRI . N =" + fitted_I(N, 4) + '\n');
  }
  assert(A.size() == packed_size(N));
  T.assign(packed_size(N), 0.0);
  det = 1.0;
  nzero = 0;
  rmin = 1e20;
  bool indefinite = false;
  for (int i = 1; i <= N; ++i) {
    for (int j = 1; j < i; ++j) {
      const double a = A(packed_index(i, j));
      double s = a;
      for (int k = 1; k < j; ++k) s -= T(packed_index(i, k)) * T(packed_index(j, k));
      const double pivot = T(packed_index(j, j));
      if (pivot != 0.0) {
        T(packed_index(i, j)) = s / pivot;
      } else {
        // Behind a zero pivot a semidefinite A leaves s at about zero, so a larger s proves A
        // indefinite. With rows (1), (1, 1), (0, 0.5, 1) the second pivot is 1 - 1 = 0, yet
        // element (3, 2) still has s = 0.5.
        T(packed_index(i, j)) = 0.0;
        if (std::abs(s) > std::abs(a) * tolerance) indefinite = true;
      }
    }
    const double a = A(packed_index(i, i));
    double s = a;
    for (int k = 1; k < i; ++k) s -= T(packed_index(i, k)) * T(packed_index(i, k));
    rmin = std::min(rmin, s / std::max(std::abs(a), tolerance));
    if (s > std::abs(a) * tolerance) {
      det *= s;
      T(packed_index(i, i)) = std::sqrt(s);
    } else {
      T(packed_index(i, i)) = 0.0;
      det = 0.0;
      ++nzero;
      if (s < -std::abs(a) * tolerance) indefinite = true;
    }
  }
  // The flag is raised only after some pivot was set to zero, so nzero is at least 1 here and the
  // sign cannot be lost.
  if (indefinite) nzero = -nzero;
}

int sigma0_root(const Matrix& loadings, const Matrix& phi0, Matrix& Sigma0Root, std::ostream& report) {
  const int p = loadings.rows();
  assert(loadings.cols() == phi0.rows());
  Matrix Sigma0 = multiply_transposed(multiply(loadings, phi0), loadings);
  for (int i = 1; i <= p; ++i) Sigma0(i, i) = 1.0;
  Vector Sigma0_1D(packed_size(p), 0.0);
  for (int i = 1; i <= p; ++i) {
    for (int k = 1; k <= i; ++k) Sigma0_1D(packed_index(i, k)) = Sigma0(k, i);
  }
  Vector Sigma0Root_1D;
  double det = 0.0;
  int nzero = 0;
  double rmin = 0.0;
  TRI(kSamplingRootTolerance, Sigma0_1D, p, Sigma0Root_1D, det, nzero, rmin, report);
  Sigma0Root.assign(p, p, 0.0);
  for (int i = 1; i <= p; ++i) {
    for (int k = 1; k <= i; ++k) Sigma0Root(i, k) = Sigma0Root_1D(packed_index(i, k));
  }
  return nzero;
}

void sample_from_sigma0(int p, int nt, const Matrix& loadings, const Matrix& phi0, Matrix& x,
                        RandomGeneratorState& random_state, std::ostream& report, bool& indefinite_noted) {
  assert(loadings.rows() == p && x.rows() == p && x.cols() == nt);
  Matrix Sigma0Root;
  // The root is computed in the first operand, so it is ready even when the note was already
  // given; swapping the operands would skip it.
  if (sigma0_root(loadings, phi0, Sigma0Root, report) < 0 && !indefinite_noted) {
    report << "Note: The implied lag-0 correlation matrix of the P-technique samples is not positive "
              "semidefinite; the samples are drawn from its partial square root.\n";
    indefinite_noted = true;
  }
  for (int t = 1; t <= nt; ++t) {
    for (int i = 1; i <= p; ++i) x(i, t) = normal_random(random_state);
  }
  // A variable whose pivot was zeroed has no deviate of its own and becomes an exact combination
  // of the variables before it.
  x = multiply(Sigma0Root, x);
}
