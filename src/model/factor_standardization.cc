/*
 * Rescales a factor process so that each factor with a positive implied variance gets variance 1.
 * The covariances are rebuilt from their LDL' parameters, one scale per factor is read off their
 * diagonals, and weights and covariances are transformed with the same scales before being
 * factored again.
 */
#include "model/factor_standardization.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <ostream>

#include "util/fortran_format.h"
#include "util/matrix_helpers.h"

namespace {

// W_k := S^-1 W_k S: columns multiplied by s_j first, then rows divided by s_i.
void rescale_weights(Matrix3& W, const Vector& s) {
  // With s = (2, 4), an element (1, 2) of 3 becomes 3 * 4 / 2 = 6; diagonal elements keep their
  // value apart from rounding.
  const int m = s.size();
  for (int k = 1; k <= W.dim1(); ++k) {
    for (int j = 1; j <= m; ++j) {
      for (int i = 1; i <= m; ++i) W(k, i, j) = W(k, i, j) * s(j);
    }
    for (int i = 1; i <= m; ++i) {
      for (int j = 1; j <= m; ++j) W(k, i, j) = W(k, i, j) / s(i);
    }
  }
}

// M(u, v) := M(u, v) / (s_i(u) s_i(v)) with i(u) the position of u in its
// block of m: columns first, then rows.
void rescale_blocks(Matrix& M, const Vector& s) {
  // The scales repeat for each block of m: with m = 2, row or column 3 uses s(1).
  const int m = s.size();
  const int n = M.rows();
  for (int v = 1; v <= n; ++v) {
    for (int u = 1; u <= n; ++u) M(u, v) = M(u, v) / s((v - 1) % m + 1);
  }
  for (int u = 1; u <= n; ++u) {
    for (int v = 1; v <= n; ++v) M(u, v) = M(u, v) / s((u - 1) % m + 1);
  }
}

void repack(const Matrix& M, Vector& d, Vector& l, int kind, const LdlNoteChannel& notes) {
  const int n = M.rows();
  Vector temp1d(packed_size(n), 0.0);
  pack_symmetric_to_vech(M, n, temp1d);
  make_positive_definite(n, temp1d, d, l, kind, &notes);
}

}  // namespace

void standardize_factor_process(int m, int p, int q, int psi_diagonal, Vector& d_Psi, Vector& l_Psi,
                                Vector& d_Theta, Vector& l_Theta, Matrix3& A, Matrix3& B,
                                const LdlNoteChannel& notes) {
  assert(p + q > 0 && A.dim1() == p && B.dim1() == q && d_Psi.size() == m);
  Matrix psivalue(m, m, 0.0);
  if (psi_diagonal != 0) {
    for (int i = 1; i <= m; ++i) psivalue(i, i) = d_Psi(i);
  } else {
    covariance_from_ldl(kLdlPsi, d_Psi, l_Psi, psivalue);
  }
  Matrix thetavalue;
  covariance_from_ldl(kLdlTheta, d_Theta, l_Theta, thetavalue);
  assert(thetavalue.rows() == std::max(p, q) * m);

  Vector s(m, 0.0);
  for (int i = 1; i <= m; ++i) {
    // The first m diagonal elements of Theta are its leading block. Theta 3 and Psi 1 give s = 2,
    // and afterwards 0.75 + 0.25 = 1.
    const double phi_zero = thetavalue(i, i) + psivalue(i, i);
    if (phi_zero > 0.0) {
      s(i) = std::sqrt(phi_zero);
    } else {
      s(i) = 1.0;
      notes.report << " Note: The implied variance of factor" << fitted_I(i, 4) << " is not positive ("
                   << format_E(phi_zero, 12, 4) << "); the factor is left unscaled.\n";
    }
  }
  // All scales must be final here, since the calls below overwrite the matrices they came from.
  rescale_weights(A, s);
  rescale_weights(B, s);
  rescale_blocks(psivalue, s);
  repack(psivalue, d_Psi, l_Psi, kLdlPsi, notes);
  rescale_blocks(thetavalue, s);
  repack(thetavalue, d_Theta, l_Theta, kLdlTheta, notes);
}
