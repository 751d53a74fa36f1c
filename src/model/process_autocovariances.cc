/*
 * Solves the linear equation for the stationary state covariance of the factor process and returns
 * the result as LDL' parameters. The weights are first turned into the companion matrix F and the
 * shock loadings G, and the shock parameters into Psi. The equation is then written as one system
 * in the n^2 elements of Theta, laid out row by row on both sides. The solution is reshaped,
 * symmetrised and passed to the repair step, which fills the outputs whether or not the solve
 * succeeded. Nothing is kept between calls.
 */
#include "model/process_autocovariances.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <ostream>

#include "model/companion_matrix.h"
#include "util/condition_codes.h"
#include "util/matrix_helpers.h"

namespace {

// Blocks of F (x) F whose multiplier is this small stay zero: most of the
// companion matrix is zero, and skipping them saves most of the n^4 work.
inline constexpr double kNegligibleWeight = 1e-16;

// I - F (x) F, the matrix of the equation for Theta laid out row by row.
Matrix stein_system_matrix(const Matrix& F) {
  const int n = F.rows();
  // The system has n^4 entries: a state of length 4 gives a 16 x 16 matrix, one of length 10
  // already 100 x 100.
  const int N = n * n;
  Matrix coef(N, N, 0.0);
  for (int j = 1; j <= n; ++j) {
    for (int i = 1; i <= n; ++i) {
      const double f = F(i, j);
      if (std::abs(f) < kNegligibleWeight) continue;
      for (int b = 1; b <= n; ++b) {
        // Element (i, a) of F Theta F' is the sum over j and b of F(i, j) F(a, b) Theta(j, b), and
        // Theta(i, a) sits at (i - 1) n + a. For n = 2, i = 2, a = 1, j = 1, b = 2 the product
        // F(2, 1) F(1, 2) goes to row 3, column 2.
        for (int a = 1; a <= n; ++a) coef((i - 1) * n + a, (j - 1) * n + b) = f * F(a, b);
      }
    }
  }
  // Turns F (x) F into I - F (x) F in place. With n = 1 and F = 0.5 the entry becomes 0.75, so a
  // shock part of 3 gives Theta = 4.
  for (int c = 1; c <= N; ++c) {
    for (int a = 1; a <= N; ++a) coef(a, c) = a == c ? 1.0 - coef(a, c) : -coef(a, c);
  }
  return coef;
}

// Psi from its parameters; clipping works on a copy, so the caller's d_Psi
// keeps its values.
Matrix shock_covariance(int m, int psi_diagonal, const Vector& d_Psi, const Vector& l_Psi) {
  Matrix psi(m, m, 0.0);
  if (psi_diagonal == 0) {
    Vector d = d_Psi;
    covariance_from_ldl(kLdlPsi, d, l_Psi, psi);
  } else {
    // In the diagonal case l_Psi is not read and d_Psi is used as it stands, without clipping.
    for (int i = 1; i <= m; ++i) psi(i, i) = d_Psi(i);
  }
  return psi;
}

// G Psi G', as G (Psi G').
Matrix shock_part(const Matrix& G, const Matrix& psi) {
  const int n = G.rows();
  const int m = G.cols();
  Matrix psi_gt(m, n, 0.0);
  for (int c = 1; c <= n; ++c) {
    for (int a = 1; a <= m; ++a) {
      double sum = 0.0;
      // G(c, t) is element (t, c) of G', so no transposed copy is needed.
      for (int t = 1; t <= m; ++t) sum += psi(a, t) * G(c, t);
      psi_gt(a, c) = sum;
    }
  }
  Matrix work1(n, n, 0.0);
  for (int c = 1; c <= n; ++c) {
    for (int a = 1; a <= n; ++a) {
      double sum = 0.0;
      for (int t = 1; t <= m; ++t) sum += G(a, t) * psi_gt(t, c);
      work1(a, c) = sum;
    }
  }
  return work1;
}

}  // namespace

Matrix shock_loading_matrix(int m, int p, int q, const Matrix3& A, const Matrix3& B) {
  const int r = std::max(p, q);
  Matrix G(r * m, m, 0.0);
  for (int i = 1; i <= q; ++i) {
    for (int k = 1; k <= m; ++k) {
      // This pass assigns and the A pass below adds, so their order cannot be swapped. For m = 1,
      // A = (0.5, 0.2) and B = (0.3), G is (0.8, 0.2)'.
      for (int j = 1; j <= m; ++j) G((i - 1) * m + j, k) = B(i, j, k);
    }
  }
  for (int i = 1; i <= p; ++i) {
    for (int k = 1; k <= m; ++k) {
      for (int j = 1; j <= m; ++j) G((i - 1) * m + j, k) += A(i, j, k);
    }
  }
  return G;
}

int process_autocovariances(int m, int p, int q, int psi_diagonal, const Vector& d_Psi, const Vector& l_Psi,
                            Vector& d_Theta, Vector& l_Theta, const Matrix3& A, const Matrix3& B,
                            const LdlNoteChannel& notes) {
  const int r = std::max(p, q);
  const int n = r * m;
  assert(n > 0 && A.dim1() == p && B.dim1() == q);
  const Matrix F = companion_matrix(A, m, r);
  const Matrix G = shock_loading_matrix(m, p, q, A, B);
  const Matrix work1 = shock_part(G, shock_covariance(m, psi_diagonal, d_Psi, l_Psi));

  const int N = n * n;
  Matrix vect_g(N, 1, 0.0);
  for (int i = 1; i <= n; ++i) {
    // The same row-by-row layout as in stein_system_matrix; the two must change together, as must
    // the unpacking of x below.
    for (int k = 1; k <= n; ++k) vect_g((i - 1) * n + k, 1) = work1(i, k);
  }
  Matrix x(N, 1, 0.0);
  const int status = solve_linear_system_multi_rhs(N, 1, stein_system_matrix(F), x, vect_g);
  if (status != kConditionOk) {
    notes.report << " Note: The state covariance implied by the starting weights cannot be solved (singular"
                    " system); Theta starts from zero.\n";
  }
  Matrix current_theta(n, n, 0.0);
  for (int i = 1; i <= n; ++i) {
    for (int k = 1; k <= n; ++k) current_theta(i, k) = x((i - 1) * n + k, 1);
  }
  Matrix temp_theta(n, n, 0.0);
  for (int j = 1; j <= n; ++j) {
    for (int i = 1; i <= j; ++i) {
      // The exact solution is symmetric, but the solver treats (i, j) and (j, i) as separate
      // unknowns, so rounding can part them.
      temp_theta(i, j) = (current_theta(i, j) + current_theta(j, i)) / 2.0;
      temp_theta(j, i) = temp_theta(i, j);
    }
  }
  Vector check1(packed_size(n), 0.0);
  pack_symmetric_to_vech(temp_theta, n, check1);
  make_positive_definite(n, check1, d_Theta, l_Theta, kLdlTheta, &notes);
  // Any solver status other than kConditionOk reaches the caller as kSingular.
  return status == kConditionOk ? kConditionOk : kSingular;
}
