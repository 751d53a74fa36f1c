/*
 * Evaluates the least-squares discrepancy of a factor model from the eigenvalues of R - Psi, with
 * its gradient and Hessian on request, and computes two further summary figures for a final Psi.
 * An evaluation subtracts Psi from the packed diagonal, decomposes the full matrix, sorts the
 * eigenvalues in descending order and sums over positions m+1..p, so the sort must come before any
 * sum. The summary figures take a separate path through the inverse square root of R, where the
 * eigenvalues stay ascending. No state is kept between calls.
 */
#include "efa/efa_discrepancy.h"

#include <cassert>
#include <cmath>

#include "efa/packed_symmetric.h"
#include "efa/symmetric_eigen.h"
#include "util/condition_codes.h"
#include "util/matrix_helpers.h"

namespace {

// U = R - Psi in full form.
void unpack_reduced_matrix(int p, const Vector& R, const Vector& Psi, Matrix& U) {
  Vector A = R;
  for (int i = 1; i <= p; ++i) A(packed_index(i, i)) -= Psi(i);
  U.assign(p, p, 0.0);
  unpack_vech_to_symmetric(A, p, U);
}

// Eigenvalues gamma of U in descending order; with vectors, U's columns follow.
int descending_eigen(int p, int mode, Matrix& U, Vector& gamma) {
  Vector e;
  int status = kConditionOk;
  if (mode == kValueOnly) {
    tridiagonalize_values_only(U, gamma, e);
    status = tridiagonal_ql_values_only(gamma, e);
  } else {
    householder_tridiagonalize(U, gamma, e);
    status = tridiagonal_ql_eigen(gamma, e, U);
  }
  if (status != kConditionOk) return status;
  // The QL routines leave the eigenvalues ascending. Values and vectors must be reversed together,
  // or column k of U would no longer belong to gamma(k).
  reverse_vector(gamma, p);
  if (mode != kValueOnly) reverse_columns(U, p);
  return kConditionOk;
}

// BETA(k, l), k = m+1..p: the second-order weights of the Hessian.
Matrix hessian_weights(int p, int m, int method, const Vector& gamma, const Vector& Alpha) {
  Matrix BETA(p, p);
  // Rows 1..m stay unfilled because the Hessian sum starts at k = m+1. For k and l both above m,
  // the sum BETA(k, l) + BETA(l, k) is 2: eigenvalues 0.5 and 0.2 give 3.333 and -1.333. The equal
  // case gives 1 + 1, so it joins on without a jump.
  for (int l = 1; l <= p; ++l)
    for (int k = m + 1; k <= p; ++k) {
      // Equal eigenvalues: the divided difference tends to the second derivative.
      if (k == l || gamma(k) == gamma(l))
        BETA(k, l) = efa_discrepancy_kernel(gamma(k), method, 3);
      else
        BETA(k, l) = 2.0 * Alpha(k) / (gamma(k) - gamma(l));
    }
  return BETA;
}

// The stored element (i, j) of a packed symmetric matrix, either triangle.
double symmetric(const Vector& a, int i, int j) { return i >= j ? a(packed_index(i, j)) : a(packed_index(j, i)); }

}  // namespace

double efa_discrepancy_kernel(double gamma, int method, int what) {
  assert(method == kOlsMethod);
  (void)method;
  switch (what) {
    case 1:
      return gamma * gamma / 2.0;
    case 2:
      return gamma;
    default:
      assert(what == 3);
      return 1.0;
  }
}

int efa_discrepancy_eval(int p, int m, int method, int mode, const Vector& R, const Vector& Psi, Matrix& U,
                         Vector& HessG, double& F) {
  unpack_reduced_matrix(p, R, Psi, U);
  Vector gamma;
  if (const int status = descending_eigen(p, mode, U, gamma); status != kConditionOk) return status;
  Vector Alpha(p);
  F = 0.0;
  // With p = 3, m = 1 and eigenvalues 2, 0.3, -0.1, F is 0.045 + 0.005 = 0.05. Negative
  // eigenvalues count like positive ones.
  for (int k = m + 1; k <= p; ++k) {
    F += efa_discrepancy_kernel(gamma(k), method, 1);
    Alpha(k) = efa_discrepancy_kernel(gamma(k), method, 2);
  }
  if (mode == kValueOnly) return kConditionOk;
  const Matrix BETA = hessian_weights(p, m, method, gamma, Alpha);
  HessG.assign(augmented_size(p), 0.0);
  // g_i = -Σ_k v_ik² α_k: increasing Psi_i lowers the diagonal of R - Psi.
  for (int i = 1; i <= p; ++i) {
    double sum = 0.0;
    for (int k = m + 1; k <= p; ++k) sum += U(i, k) * U(i, k) * Alpha(k);
    HessG(packed_index(p + 1, i)) = -sum;
  }
  // H_ij = Σ_k v_ik v_jk Σ_l BETA(k, l) v_il v_jl
  for (int i = 1; i <= p; ++i)
    for (int j = 1; j <= i; ++j) {
      double h = 0.0;
      for (int k = m + 1; k <= p; ++k) {
        double inner = 0.0;
        // All p eigenvectors enter here, the first m included, although k skips those.
        for (int l = 1; l <= p; ++l) inner += BETA(k, l) * U(i, l) * U(j, l);
        h += U(i, k) * U(j, k) * inner;
      }
      HessG(packed_index(i, j)) = h;
    }
  HessG(packed_index(p + 1, p + 1)) = 1.0;
  return kConditionOk;
}

void efa_discrepancy_details(int p, int m, const Vector& R, const Vector& Psi, double& F1, double& F2) {
  F1 = 0.0;
  F2 = 0.0;
  // F1 and F2 are already 0, so each early return from here on reports zeros.
  if (m < 1) return;
  Vector RHALFI;
  if (packed_inverse_sqrt(p, R, RHALFI) != 0) return;
  Vector RHPSIRH(packed_size(p));
  for (int i = 1; i <= p; ++i)
    for (int j = 1; j <= i; ++j) {
      double sum = 0.0;
      for (int k = 1; k <= p; ++k) sum += symmetric(RHALFI, i, k) * Psi(k) * symmetric(RHALFI, k, j);
      RHPSIRH(packed_index(i, j)) = sum;
    }
  Matrix U(p, p);
  unpack_vech_to_symmetric(RHPSIRH, p, U);
  Vector Gamma, e;
  householder_tridiagonalize(U, Gamma, e);
  if (tridiagonal_ql_eigen(Gamma, e, U) != kConditionOk) return;
  // θ ascending: k = m+1..p are the p - m largest; 1/θ needs them positive.
  for (int k = m + 1; k <= p; ++k)
    if (!(Gamma(k) > 0.0)) return;
  Matrix USTAR(p, p);
  for (int i = 1; i <= p; ++i)
    for (int k = 1; k <= p; ++k) {
      double sum = 0.0;
      for (int j = 1; j <= p; ++j) sum += symmetric(RHALFI, i, j) * U(j, k);
      USTAR(i, k) = sum;
    }
  Vector G(p), H(packed_size(p));
  for (int i = 1; i <= p; ++i) {
    for (int k = m + 1; k <= p; ++k) G(i) += USTAR(i, k) * USTAR(i, k) * (1.0 / Gamma(k)) * (1.0 - 1.0 / Gamma(k));
    for (int j = 1; j <= i; ++j) {
      double sum = 0.0;
      for (int k = m + 1; k <= p; ++k) sum += USTAR(i, k) * USTAR(j, k);
      H(packed_index(i, j)) = sum * sum;
    }
  }
  double f1 = 0.0;
  // A θ of 1 adds nothing; a θ of 0.8 adds (1.25 - 1)² = 0.0625.
  for (int k = m + 1; k <= p; ++k) f1 += (1.0 / Gamma(k) - 1.0) * (1.0 / Gamma(k) - 1.0);
  F1 = 0.5 * f1;
  Vector T;
  double logdet = 0.0, ratio = 0.0;
  int nzero = 0;
  TRI(H, p, T, logdet, nzero, ratio);
  // With H = TT', G'H⁻¹G equals the squared length of T⁻¹G, so T is inverted in place and applied
  // to a copy of G.
  packed_lower_inverse(T, p, T);
  Vector GSTAR = G, w(p);
  packed_lower_times_vector(T, p, GSTAR, w);
  double sum = 0.0;
  for (int i = 1; i <= p; ++i) sum += GSTAR(i) * GSTAR(i);
  F2 = -0.5 * sum;
}
