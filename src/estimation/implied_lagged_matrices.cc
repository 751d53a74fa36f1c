// Model-implied lagged matrices (EstimationEngine::implied_lagged_matrices and
// build_model_matrices).
#include <algorithm>
#include <cassert>

#include "estimation/estimation_engine.h"
#include "util/block_toeplitz.h"

namespace {

// Z(k) += X(kx) Y for m x m blocks.
void add_block_product(const LaggedArray& X, int kx, const Matrix& Y, LaggedArray& Z, int k) {
  const int m = Y.rows();
  for (int j = 1; j <= m; ++j) {
    for (int i = 1; i <= m; ++i) {
      double sum = 0.0;
      for (int t = 1; t <= m; ++t) sum += X(kx, i, t) * Y(t, j);
      Z(k, i, j) += sum;
    }
  }
}

// Sigma(k) := Lambda Phi(k) Lambda', as (Lambda Phi(k)) Lambda'.
void add_loading_product(const Matrix& loadings, const LaggedArray& phi, int k, LaggedArray& sigma) {
  const int mv = loadings.rows();
  const int m = loadings.cols();
  Matrix lp(mv, m, 0.0);
  for (int j = 1; j <= m; ++j) {
    for (int a = 1; a <= mv; ++a) {
      double sum = 0.0;
      for (int t = 1; t <= m; ++t) sum += loadings(a, t) * phi(k, t, j);
      lp(a, j) = sum;
    }
  }
  for (int b = 1; b <= mv; ++b) {
    for (int a = 1; a <= mv; ++a) {
      double sum = 0.0;
      for (int t = 1; t <= m; ++t) sum += lp(a, t) * loadings(b, t);
      sigma(k, a, b) += sum;
    }
  }
}

}  // namespace

// Leaves two results behind besides phi: fit.theta1 and spec.psival, both of which the Jacobian
// parts read. They therefore belong to the parameter values of the latest call. Phi(k) is summed
// from an initial-state term and a shock term, both built on the inverse of the autoregressive
// polynomial.
void EstimationEngine::build_model_matrices(const LdlNoteChannel& notes, LaggedArray& phi) {
  const int m = spec.nf;
  const int p = spec.nar;
  const int q = spec.nma;
  const int r = std::max(p, q);
  const int L = spec.nlag;
  phi.assign(L, m, m, 0.0);

  // Lag polynomials; lags beyond L do not reach Phi(0..L).
  LaggedArray A1p(L, m, m, 0.0);
  for (int i = 1; i <= m; ++i) A1p(0, i, i) = 1.0;
  // The cap at L keeps the index inside the array when the order exceeds the lags kept. The minus
  // sign makes the inverse the moving-average weights: with one factor and a coefficient of 0.5
  // they run 1, 0.5, 0.25.
  for (int l = 1; l <= std::min(p, L); ++l) {
    for (int j = 1; j <= m; ++j) {
      for (int i = 1; i <= m; ++i) A1p(l, i, j) = -spec.Aval(l, i, j);
    }
  }
  LaggedArray InvA1p(L, m, m, 0.0);
  btt_inverse(A1p, kBttIdentityLeadingBlock, std::min(p, L) + 1, InvA1p, notes.console);
  LaggedArray PinAB;
  if (q > 0) {
    LaggedArray B1p(L, m, m, 0.0);
    for (int i = 1; i <= m; ++i) B1p(0, i, i) = 1.0;
    for (int l = 1; l <= std::min(q, L); ++l) {
      for (int j = 1; j <= m; ++j) {
        for (int i = 1; i <= m; ++i) B1p(l, i, j) = spec.Bval(l, i, j);
      }
    }
    PinAB.assign(L, m, m, 0.0);
    // Block k becomes sum_s Pi_{k-s} B_s. With one factor, A_1 = 0.5 and B_1 = 0.3, the blocks are
    // 1, 0.8, 0.4, the last being 0.25 + 0.5 * 0.3.
    btt_product(InvA1p, L + 1, B1p, std::min(q, L) + 1, PinAB);
  } else {
    PinAB = InvA1p;
  }

  Matrix theta;
  covariance_from_ldl(kLdlTheta, spec.dthetaval, spec.kthetaval, theta, &notes);
  assert(theta.rows() == r * m);
  fit.theta1.assign(r, m, m, 0.0);
  // Only the first m columns of theta are kept; with m = 2, block e = 2 is rows 3 and 4. Block 0
  // of theta1 stays zero and unused.
  for (int e = 1; e <= r; ++e) {
    for (int j = 1; j <= m; ++j) {
      for (int i = 1; i <= m; ++i) fit.theta1(e, i, j) = theta((e - 1) * m + i, j);
    }
  }
  Matrix block(m, m, 0.0);
  for (int k = 0; k <= L; ++k) {
    // The bound k + 1 keeps the lag k + 1 - e from going negative: lag 0 uses block 1 alone, while
    // lag 2 with r = 2 pairs Pi_2 with block 1 and Pi_1 with block 2.
    for (int e = 1; e <= std::min(k + 1, r); ++e) {
      for (int j = 1; j <= m; ++j) {
        for (int i = 1; i <= m; ++i) block(i, j) = fit.theta1(e, i, j);
      }
      add_block_product(InvA1p, k + 1 - e, block, phi, k);
    }
  }

  if (spec.psi_diagonal == 1) {
    spec.psival.assign(m, m, 0.0);
    for (int i = 1; i <= m; ++i) spec.psival(i, i) = spec.dpsival(i);
  } else {
    covariance_from_ldl(kLdlPsi, spec.dpsival, spec.kpsival, spec.psival, &notes);
  }
  for (int k = 0; k <= L; ++k) add_block_product(PinAB, k, spec.psival, phi, k);
}

void EstimationEngine::implied_lagged_matrices(const LdlNoteChannel& notes, LaggedArray* sigma_out) {
  const int mv = spec.mv;
  const int L = spec.nlag;
  LaggedArray phi;
  build_model_matrices(notes, phi);
  // implied_jacobian differentiates around this copy, so this method has to run at the same
  // parameter values first.
  fit.phival = phi;

  // add_loading_product accumulates, so sigma has to start at zero.
  LaggedArray sigma(L, mv, mv, 0.0);
  for (int k = 0; k <= L; ++k) add_loading_product(spec.loadval, phi, k, sigma);
  for (int j = 1; j <= mv; ++j) {
    sigma(0, j, j) += spec.epsval(j);
    if (spec.spear == kSpearYes) sigma(0, j, j) += spec.xival(j);
  }
  if (spec.spear == kSpearYes) {
    for (int j = 1; j <= mv; ++j) {
      double rho_power = 1.0;
      for (int k = 1; k <= L; ++k) {
        // Multiplied before use, so lag 1 gets rho once; lag 0 already has its xi. With rho = 0.5
        // and xi = 2 the diagonal gains 2, 1, 0.5.
        rho_power *= spec.rhoval(j);
        sigma(k, j, j) += rho_power * spec.xival(j);
      }
    }
  }
  if (sigma_out != nullptr) *sigma_out = sigma;
}
