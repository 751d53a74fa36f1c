/*
 * Turns manifest lagged correlations into start values for the process part. model_free_phi maps
 * each lag to the factors through a left inverse W of the loadings, keeps lags -K..K in a
 * SignedLags, and repairs them when their block-Toeplitz matrix is indefinite. Then one of three
 * routines, chosen by nar and nma, derives weights, a shock covariance or moving-average
 * autocovariances from them. The repair has to come first, because these routines read the lags as
 * the autocovariances of one process.
 */
#include "model/model_free_correlations.h"

#include <cassert>
#include <cmath>
#include <ostream>
#include <string>
#include <vector>

#include "model/block_toeplitz_check.h"
#include "model/companion_modulus.h"
#include "model/whittle_recursion.h"
#include "util/fortran_format.h"
#include "util/jacobi_eigen.h"
#include "util/matrix_algebra.h"
#include "util/matrix_helpers.h"

namespace {

inline constexpr double kSmallestLoadingEigenvalue = 1e-10;
inline constexpr double kStationaryShrink = 0.99;

// Phi(k) for k = -K..K.
class SignedLags {
 public:
  SignedLags(int K, int m) : K(K), blocks(static_cast<std::size_t>(2 * K + 1), Matrix(m, m, 0.0)) {}
  int max_lag() const { return K; }
  Matrix& operator()(int k) {
    assert(-K <= k && k <= K);
    // Lag k sits in slot k + K, so for K = 2 the lags -2..2 occupy slots 0..4.
    return blocks[static_cast<std::size_t>(k + K)];
  }
  const Matrix& operator()(int k) const {
    assert(-K <= k && k <= K);
    return blocks[static_cast<std::size_t>(k + K)];
  }
  // Lags 0..K as a lagged array, and back (negative lags as transposes).
  LaggedArray positive_lags() const {
    LaggedArray X(K, (*this)(0).rows(), (*this)(0).cols());
    for (int k = 0; k <= K; ++k) set_lag_block(X, k, (*this)(k));
    return X;
  }
  void set_from_positive_lags(const LaggedArray& X) {
    for (int k = 0; k <= K; ++k) {
      (*this)(k) = lag_block(X, k);
      // Keeps Phi(-k) = Phi(k)'. Without this the negative lags would still hold the values from
      // before a repair, and the equations that mix both signs would be inconsistent.
      if (k > 0) (*this)(-k) = transpose((*this)(k));
    }
  }

 private:
  int K;
  std::vector<Matrix> blocks;
};

// W = (sum_i v_i v_i' / e_i) Lambda' = (Lambda'Lambda)^-1 Lambda'; false when
// an eigenvalue of Lambda'Lambda is below the threshold.
bool loading_left_inverse(const Matrix& Lambda, Matrix& W, std::ostream& console) {
  const int m = Lambda.cols();
  Matrix C = multiply(transpose(Lambda), Lambda);
  Vector e;
  Matrix V;
  int rotations = 0;
  jacobi_eigen(C, m, e, V, rotations, console);
  for (int i = 1; i <= m; ++i) {
    // Written as a negated comparison so that a NaN eigenvalue is rejected too; it also guards the
    // division by e(i) below.
    if (!(e(i) >= kSmallestLoadingEigenvalue)) return false;
  }
  Matrix inverse(m, m, 0.0);
  for (int i = 1; i <= m; ++i) {
    for (int b = 1; b <= m; ++b) {
      for (int a = 1; a <= m; ++a) inverse(a, b) += V(a, i) * V(b, i) / e(i);
    }
  }
  W = multiply_transposed(inverse, Lambda);
  return true;
}

// Phi(0) := W R(0) W', then every lag divided by d_i d_j, d = sqrt(diag Phi(0)).
void restart_from_lag0(SignedLags& phi, const Matrix& W, const LaggedArray& R) {
  phi(0) = multiply_transposed(multiply(W, lag_block(R, 0)), W);
  const int m = W.rows();
  Vector tempwork(m);
  // The divisors are saved before the loop because the pass for k = 0 overwrites Phi(0) itself.
  // With diagonal (4, 9) they are 2 and 3, so element (1, 2) of each lag is divided by 6 and the
  // lag-0 diagonal becomes 1.
  for (int i = 1; i <= m; ++i) tempwork(i) = std::sqrt(phi(0)(i, i));
  for (int k = -phi.max_lag(); k <= phi.max_lag(); ++k) {
    for (int j = 1; j <= m; ++j) {
      for (int i = 1; i <= m; ++i) phi(k)(i, j) /= tempwork(i) * tempwork(j);
    }
  }
}

void check_model_free_phi(bool polychoric, SignedLags& phi, const Matrix& W, const LaggedArray& R,
                          std::ostream& report) {
  LaggedArray lags = phi.positive_lags();
  double lambda_min = 0.0;
  if (!polychoric) {
    if (block_toeplitz_eigen(lags, lambda_min, kToeplitzCheckOnly) != kToeplitzIndefinite) return;
    report << "Model-free Phi is indefinite, Phi zero will be estimated from R0 instead of R0 - E\n";
    restart_from_lag0(phi, W, R);
    return;
  }
  if (block_toeplitz_eigen(lags, lambda_min, kToeplitzShiftAndRescale) != kToeplitzIndefinite) return;
  write_formatted(report, "(A,E12.4)", {std::string("Note: Smallest eigenvalue of model-free Phi = "), lambda_min});
  // This is the smallest eigenvalue after a unit diagonal is raised by -2 lambda_min and
  // everything is divided by the new diagonal: -0.1 gives 0.1 / 1.2 = 0.083.
  write_formatted(report, "(A,E12.4)",
                  {std::string("      modified to make smallest eigenvalue  = "),
                   -lambda_min / (1.0 - 2.0 * lambda_min)});
  // The repair worked on the copy in lags, so it must be written back to reach the start routines.
  phi.set_from_positive_lags(lags);
}

void ar_only_start(int nar, int m, const SignedLags& phi, const Matrix& Phi0, const ModelFreeOutputs& out,
                   std::ostream& console) {
  LaggedArray DL_phi(nar, m, m);
  for (int k = 0; k <= nar; ++k) set_lag_block(DL_phi, k, phi(k));
  Array1<Matrix3> DL_A;
  whittle_var_recursion(nar, m, DL_phi, DL_A, console);
  *out.A_com = DL_A(nar);
  // Psi from the caller's Phi0, not the repaired Phi(0).
  Matrix psi = Phi0;
  // phi(-i) supplies Phi(i)'. With one factor, Phi0 = 1, A_1 = 0.5 and Phi(1) = 0.5 this leaves 1
  // - 0.25 = 0.75.
  for (int i = 1; i <= nar; ++i) subtract_in_place(psi, multiply(lag_block(*out.A_com, i), phi(-i)));
  *out.psival = psi;
}

// sum_s A_s Phi(k - s) = Phi(k), k = q+1..q+p, as A2p phi_big = phi2p.
void extended_yule_walker(int p, int q, int m, const SignedLags& phi, Matrix3& A_com) {
  const int n = m * p;
  Matrix phi2p(m, n, 0.0);
  Matrix phi_big(n, n, 0.0);
  for (int r = 1; r <= p; ++r) {
    for (int j = 1; j <= m; ++j) {
      for (int i = 1; i <= m; ++i) phi2p(i, (r - 1) * m + j) = phi(q + r)(i, j);
    }
    for (int s = 1; s <= p; ++s) {
      for (int j = 1; j <= m; ++j) {
        // The lag q + r - s runs from q + 1 - p to q + p - 1 and turns negative once p exceeds q +
        // 1, which is why both signs are stored. For p = 3 and q = 1 the lowest is -1.
        for (int i = 1; i <= m; ++i) phi_big((s - 1) * m + i, (r - 1) * m + j) = phi(q + r - s)(i, j);
      }
    }
  }
  // A singular system solves nothing: the weights then start at zero.
  Matrix X(n, m, 0.0);
  // The unknown stands on the left in A phi_big = phi2p, so both sides are transposed to suit a
  // solver for unknowns on the right. X then holds the transposed weights.
  const int status = solve_linear_system_multi_rhs(n, m, transpose(phi_big), X, transpose(phi2p));
  (void)status;
  A_com.assign(p, m, m, 0.0);
  for (int s = 1; s <= p; ++s) {
    for (int j = 1; j <= m; ++j) {
      // Undoes that transposition: the column j of A_s is found in the rows of X, and the equation
      // i in its columns.
      for (int i = 1; i <= m; ++i) A_com(s, i, j) = X((s - 1) * m + j, i);
    }
  }
}

void shrink_to_stationary(Matrix3& A_com) {
  double rho = 0.0;
  const int status = companion_max_modulus(A_com, rho);
  (void)status;  // the modulus itself decides
  if (!(rho > 1.0)) return;
  const double factor = (1.0 / rho) * kStationaryShrink;
  double* a = A_com.data();
  for (int i = 0; i < A_com.size(); ++i) a[i] *= factor;
}

void arma_start(int p, int q, int m, const SignedLags& phi, const ModelFreeOutputs& out) {
  extended_yule_walker(p, q, m, phi, *out.A_com);
  shrink_to_stationary(*out.A_com);
  std::vector<Matrix> temp_A(static_cast<std::size_t>(p + 1));
  temp_A[0] = identity_matrix(m);
  // The filter is formed with its sign reversed, -f_t + sum_s A_s f_{t-s}. It enters each product
  // twice, so the sign cancels.
  for (int i = 1; i <= m; ++i) temp_A[0](i, i) = -1.0;
  for (int s = 1; s <= p; ++s) temp_A[static_cast<std::size_t>(s)] = lag_block(*out.A_com, s);
  LaggedArray& phi_value = *out.phi_value;
  phi_value.assign(q, m, m, 0.0);
  // With one factor and p = q = 1 the sum is (1 + A^2) Phi(g) - A Phi(g-1) - A Phi(g+1). For A =
  // 0.5 and Phi(0..2) = 1, 0.7, 0.35 it gives 0.55 at lag 0 and 0.2 at lag 1. The highest lag read
  // is q + p = K.
  for (int g = 0; g <= q; ++g) {
    Matrix sum(m, m, 0.0);
    for (int a = 0; a <= p; ++a) {
      for (int b = 0; b <= p; ++b) {
        add_in_place(sum, multiply_transposed(multiply(temp_A[static_cast<std::size_t>(a)], phi(g + b - a)),
                                              temp_A[static_cast<std::size_t>(b)]));
      }
    }
    set_lag_block(phi_value, g, sum);
  }
  double lambda_min = 0.0;
  // Shifted without rescaling, since these are autocovariances of the filtered series, whose lag-0
  // diagonal is not meant to be 1. In ma_only_start the lags are correlations and are rescaled.
  const int status = block_toeplitz_eigen(phi_value, lambda_min, kToeplitzShiftOnly);
  (void)status;
}

void ma_only_start(int q, int m, const SignedLags& phi, const ModelFreeOutputs& out) {
  LaggedArray& phi_value = *out.phi_value;
  phi_value.assign(q, m, m, 0.0);
  for (int g = 0; g <= q; ++g) set_lag_block(phi_value, g, phi(g));
  double lambda_min = 0.0;
  const int status = block_toeplitz_eigen(phi_value, lambda_min, kToeplitzShiftAndRescale);
  (void)status;
}

}  // namespace

int model_free_phi(int m, int p, int nlags, int nar, int nma, bool polychoric, const Matrix& Lambda,
                   const Matrix& Phi0, const LaggedArray& R, const ModelFreeOutputs& out, std::ostream& report,
                   std::ostream& console) {
  const int K = nar + nma;
  assert(K > 0 && nlags == R.max_lag() + 1 && nlags > K);
  assert(Lambda.rows() == p && Lambda.cols() == m && R.rows() == p);
  assert((nar == 0 || out.A_com != nullptr) && (nma == 0 || out.phi_value != nullptr));
  assert(nma > 0 || out.psival != nullptr);
  (void)nlags;
  Matrix W;
  if (!loading_left_inverse(Lambda, W, console)) return kModelFreeSingularLoadings;

  SignedLags phi(K, m);
  phi(0) = Phi0;
  for (int k = 1; k <= K; ++k) {
    // Since W Lambda = I, a lag of the form R(k) = Lambda Phi(k) Lambda' gives back Phi(k)
    // exactly. Lag 0 comes from Phi0 instead, because the diagonal of R(0) also holds the variance
    // that the factors do not explain.
    phi(k) = multiply_transposed(multiply(W, lag_block(R, k)), W);
    phi(-k) = transpose(phi(k));
  }
  check_model_free_phi(polychoric, phi, W, R, report);

  if (nma == 0) {
    ar_only_start(nar, m, phi, Phi0, out, console);
  } else if (nar > 0) {
    arma_start(nar, nma, m, phi, out);
  } else {
    ma_only_start(nma, m, phi, out);
  }
  return kModelFreeOk;
}
