// Shock-factor representation of a fitted model.
#include "model/shock_factor_representation.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <ostream>
#include <string>

#include "util/fortran_format.h"
#include "util/matrix_printers.h"
#include "util/report_headings.h"

namespace {

// Z(k) += X(a) Y(b) for m x m blocks of lagged arrays.
void add_weight_product(const Matrix3& X, int a, const LaggedArray& Y, int b, LaggedArray& Z, int k) {
  // Y and Z may be the same array as long as b differs from k: block k is then written while only
  // block b is read.
  const int m = Z.rows();
  for (int j = 1; j <= m; ++j)
    for (int i = 1; i <= m; ++i) {
      double sum = 0.0;
      for (int t = 1; t <= m; ++t) sum += X(a, i, t) * Y(b, t, j);
      Z(k, i, j) += sum;
    }
}

// B*_0 .. B*_nlags of the moving-average form of
// f_t = sum_j A_j f_{t-j} + z_t + sum_j B_j z_{t-j}.
LaggedArray moving_average_weights(int nlags, int m, const Matrix3& A, const Matrix3& B) {
  const int nar = A.dim1();
  const int nma = B.dim1();
  LaggedArray B_star(nlags, m, m, 0.0);
  for (int i = 1; i <= m; ++i) B_star(0, i, i) = 1.0;
  // The lags must run upwards, since B*_l is built from the finished B*_{l-1}, B*_{l-2} and so on.
  // With one factor, A_1 = 0.5 and B_1 = 0.3, lag 1 is 0.3 + 0.5 = 0.8, lag 2 is 0.5 * 0.8 = 0.4
  // and lag 3 is 0.2.
  for (int l = 1; l <= nlags; ++l) {
    if (l <= nma)
      for (int j = 1; j <= m; ++j)
        for (int i = 1; i <= m; ++i) B_star(l, i, j) = B(l, i, j);
    for (int j = 1; j <= std::min(l, nar); ++j) add_weight_product(A, j, B_star, l - j, B_star, l);
  }
  return B_star;
}

// Three empty records.
void write_empty_lines(std::ostream& report) { report << "\n\n\n"; }

Matrix lag_slice(const LaggedArray& X, int k) {
  Matrix slice(X.rows(), X.cols());
  for (int j = 1; j <= X.cols(); ++j)
    for (int i = 1; i <= X.rows(); ++i) slice(i, j) = X(k, i, j);
  return slice;
}

// srep(k) += lam*(a) psi_star lam*(b)'.
void add_shock_covariance(const LaggedArray& lam_star, int a, int b, const Matrix& psi_star, LaggedArray& srep,
                          int k) {
  // The left product is formed once and reused for each column j, which avoids a double sum over
  // the factors for every element.
  const int mv = lam_star.rows();
  const int nf = lam_star.cols();
  Matrix left(mv, nf, 0.0);
  for (int c = 1; c <= nf; ++c)
    for (int i = 1; i <= mv; ++i) {
      double sum = 0.0;
      for (int t = 1; t <= nf; ++t) sum += lam_star(a, i, t) * psi_star(t, c);
      left(i, c) = sum;
    }
  for (int j = 1; j <= mv; ++j)
    for (int i = 1; i <= mv; ++i) {
      double sum = 0.0;
      for (int c = 1; c <= nf; ++c) sum += left(i, c) * lam_star(b, j, c);
      // Adds to what is there, so srep has to be zeroed before the first term.
      srep(k, i, j) += sum;
    }
}

void add_unique_parts(const ModelSpecification& model, LaggedArray& srep) {
  for (int i = 1; i <= model.mv; ++i) {
    srep(0, i, i) += model.epsval(i);
    if (model.spear == kSpearYes) srep(0, i, i) += model.xival(i);
  }
  if (model.spear != kSpearYes) return;
  for (int i = 1; i <= model.mv; ++i) {
    // The power is built up by one multiplication per lag. With rho = 0.5 and xi = 0.4 the
    // diagonal gains 0.4 at lag 0, 0.2 at lag 1 and 0.1 at lag 2.
    double rho_power = 1.0;
    for (int k = 1; k <= model.nlag; ++k) {
      rho_power *= model.rhoval(i);
      srep(k, i, i) += rho_power * model.xival(i);
    }
  }
}

}  // namespace

int shock_factor_weights(int nlags, const Matrix& loadings, const Matrix& psi, const Matrix3& A, const Matrix3& B,
                         LaggedArray& lam_star, Matrix& psi_star) {
  const int mv = loadings.rows();
  const int nf = loadings.cols();
  assert(psi.rows() == nf && psi.cols() == nf && nlags >= 0);
  const LaggedArray B_star = moving_average_weights(nlags, nf, A, B);
  Vector diag_psi(nf, 0.0);
  int degenerate = 0;
  for (int c = 1; c <= nf; ++c) {
    // A variance that is zero, negative or NaN fails this test and leaves diag_psi at 0, which
    // also makes that shock's column of lam_star 0 for finite weights.
    if (psi(c, c) > 0.0) {
      diag_psi(c) = std::sqrt(psi(c, c));
    } else {
      ++degenerate;
    }
  }

  lam_star.assign(nlags, mv, nf, 0.0);
  for (int l = 0; l <= nlags; ++l)
    for (int c = 1; c <= nf; ++c)
      for (int i = 1; i <= mv; ++i) {
        double sum = 0.0;
        for (int t = 1; t <= nf; ++t) sum += loadings(i, t) * B_star(l, t, c);
        // The standard deviation moves from the shock into its loadings. It cancels against the
        // division in psi_star, so for positive variances lam* psi_star lam*' equals the product
        // with the unscaled weights and psi.
        lam_star(l, i, c) = sum * diag_psi(c);
      }

  psi_star.assign(nf, nf, 0.0);
  for (int c = 1; c <= nf; ++c)
    for (int r = 1; r <= nf; ++r) {
      // A shock without variance has no correlations: its row and column stay 0.
      if (diag_psi(r) == 0.0 || diag_psi(c) == 0.0) continue;
      // With variances 4 and 9 and covariance 3 this is 3 * 1/2 * 1/3 = 0.5.
      psi_star(r, c) = psi(r, c) * (1.0 / diag_psi(r)) * (1.0 / diag_psi(c));
    }
  return degenerate;
}

void shock_factor_representation(const ModelSpecification& model, const Matrix& loadings, const Matrix& psi,
                                 const Matrix3& A, const Matrix3& B, LaggedArray& srep, std::ostream& report) {
  const int mv = model.mv;
  const int nf = model.nf;
  const int L = model.nlag;
  assert(loadings.rows() == mv && loadings.cols() == nf);
  // Lag k of the sums reads the weights up to lag S + 1 + 2k.
  const int S = std::max(model.shock, 0);
  // The largest index read below is j + k with k = L and j = S + 1 + L. For SHOCK = 2 and L = 10
  // that is 23, more than the 22 from SHOCK + 20, so 23 lags are computed.
  const int nlags = std::max(model.shock + kExtraShockLags, S + 1 + 2 * L);
  LaggedArray lam_star;
  Matrix psi_star;
  if (shock_factor_weights(nlags, loadings, psi, A, B, lam_star, psi_star) != 0) {
    // Repeats the test used in shock_factor_weights, so the notes name exactly the shocks counted
    // there.
    for (int c = 1; c <= nf; ++c)
      if (!(psi(c, c) > 0.0))
        write_free(report, {std::string("Note: The shock variance of factor ") + model.fnames(c) +
                                " is not positive; its shock correlations are set to 0."});
  }

  // A negative SHOCK prints no lag at all, while the covariance matrix below is still written.
  for (int k = 0; k <= model.shock; ++k) {
    write_free(report, {std::string("Lag"), k});
    print_matrix_auto_format_rect(lag_slice(lam_star, k), mv, nf, model.NDECIMAL, model.mnames, model.fnames,
                                  report);
    write_empty_lines(report);
  }
  print_boxed_heading(report, "Shock-factor covariance matrix");
  print_matrix_auto_format_rect(psi_star, nf, nf, model.NDECIMAL, model.fnames, model.fnames, report);
  write_empty_lines(report);

  srep.assign(L, mv, mv, 0.0);
  // Row i belongs to the later time point: a shock that is j lags old at time t is j + k lags old
  // at t + k, hence weights j + k on the left and j on the right. The infinite sum is cut after S
  // + 2 + k terms, so with S = 0 lag 1 adds j = 0, 1 and 2; a slowly decaying process loses more
  // of its covariance by this.
  for (int k = 0; k <= L; ++k)
    for (int j = 0; j <= S + 1 + k; ++j) add_shock_covariance(lam_star, j + k, j, psi_star, srep, k);
  add_unique_parts(model, srep);
}

void shock_factor_representation(const ModelSpecification& model, LaggedArray& srep, std::ostream& report) {
  // Reads the full matrix psival, not the LDL' parameters of Psi, so psival has to match the
  // current estimates before this call.
  shock_factor_representation(model, model.loadval, model.psival, model.Aval, model.Bval, srep, report);
}
