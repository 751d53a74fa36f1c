/*
 * Fits moving-average weights and a shock covariance by alternating linear solves. Each iteration
 * solves lag 0 for Psi with the weights held, repairs Psi, then solves the other lags from q down
 * to 1 with that Psi. The solved point is a target: trial blends with the last accepted point are
 * scored by ma_fit_criterion until one is taken. The old_ copies hold that accepted point and the
 * min_ copies the best one seen, because an accepted step may raise the objective.
 */
#include "model/arma_least_squares.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <limits>
#include <ostream>
#include <string>

#include "model/ldl_covariance.h"
#include "run/model_specification.h"
#include "util/fortran_format.h"
#include "util/lapack.h"
#include "util/matrix_algebra.h"
#include "util/matrix_helpers.h"

namespace {

// Absolute bound on the summed residuals, not relative to the size of the autocovariances.
inline constexpr double kConvergedObjective = 1e-8;
// Margin above zero after a lift: a smallest eigenvalue of -0.3 adds 0.4 to each diagonal element
// and becomes 0.1.
inline constexpr double kDiagonalLift = 0.1;
inline constexpr double kReconstructionTolerance = 1e-10;
inline constexpr int kPsiReplaced = 2;

// The smallest eigenvalue of the symmetric S, by the selective packed solver.
double smallest_eigenvalue(const Matrix& S, int m) {
  Vector onepsi(packed_size(m), 0.0);
  pack_symmetric_to_vech(S, m, onepsi);
  // The lower triangle row by row is LAPACK's upper packed form.
  const char jobz = 'N';
  // Selection by index, with both index arguments 1: eigenvalues count in ascending order, so this
  // is the smallest. The value range arguments are then not referenced.
  const char range = 'I';
  const char uplo = 'U';
  const int one = 1;
  const double unused = 0.0;
  const double abstol = 2.0 * dlamch_("S", 1);
  int found = 0;
  double eigvalue = 0.0;
  // A scalar is enough, since no eigenvectors are requested.
  double eigvector = 0.0;
  std::vector<double> vw(static_cast<std::size_t>(8 * m));
  std::vector<int> iwork(static_cast<std::size_t>(5 * m));
  std::vector<int> ifail(static_cast<std::size_t>(m));
  int info = 0;
  dspevx_(&jobz, &range, &uplo, &m, onepsi.data(), &unused, &unused, &one, &one, &abstol, &found, &eigvalue,
          &eigvector, &one, vw.data(), iwork.data(), ifail.data(), &info, 1, 1, 1);
  assert(info >= 0);
  // NaN compares false with 0, so the caller then skips the diagonal lift.
  if (info != 0 || found != 1) return std::numeric_limits<double>::quiet_NaN();
  return eigvalue;
}

// B~(j) for j = 0..q: the identity, then B_j.
LaggedArray padded_weights(int m, int q, const Matrix3& B) {
  LaggedArray B_temp(q, m, m, 0.0);
  set_lag_block(B_temp, 0, identity_matrix(m));
  for (int j = 1; j <= q; ++j) set_lag_block(B_temp, j, lag_block(B, j));
  return B_temp;
}

Vector column_as_vector(const Matrix& x) {
  Vector v(x.rows(), 0.0);
  for (int i = 1; i <= x.rows(); ++i) v(i) = x(i, 1);
  return v;
}

// Psi from Gamma_u(0) = Psi + sum_j B_j Psi B_j', in vec form.
Matrix psi_from_lag0(int m, int q, const LaggedArray& Gamma_u, const Matrix3& B, int& status) {
  // With vec(B Psi B') = (B (x) B) vec(Psi) the equation is linear in Psi. For m = q = 1, B = 0.5
  // and Gamma_u(0) = 1.25 the coefficient is 1.25 and Psi is 1.
  const int mm = m * m;
  Matrix coef = identity_matrix(mm);
  Matrix temp2d(mm, mm, 0.0);
  for (int j = 1; j <= q; ++j) {
    const Matrix Bj = lag_block(B, j);
    kronecker_product(m, m, m, m, Bj, Bj, temp2d);
    add_in_place(coef, temp2d);
  }
  Vector vect_phi(mm, 0.0);
  copy_matrix_contiguous(lag_block(Gamma_u, 0), m, m, vect_phi);
  Matrix rhs(mm, 1, 0.0);
  for (int i = 1; i <= mm; ++i) rhs(i, 1) = vect_phi(i);
  Matrix x(mm, 1, 0.0);  // stays zero when the system is singular
  status = solve_linear_system_multi_rhs(mm, 1, coef, x, rhs);
  Matrix psi(m, m, 0.0);
  copy_matrix_into_zeroed(column_as_vector(x), m, m, psi);
  return psi;
}

// B_k from the lag-k equation, the later weights of this sweep in place.
Matrix weight_for_lag(int m, int q, int k, const LaggedArray& Gamma_u, const Matrix3& B, const Matrix& Psi,
                      int& status) {
  Matrix rhs = lag_block(Gamma_u, k);
  for (int j = k + 1; j <= q; ++j) {
    // This term holds the unknown B_k itself, so it moves to the left-hand side below. For q = 3,
    // k = 1, j = 2 is skipped and only B_3 Psi B_2' is subtracted.
    if (j == 2 * k) continue;
    subtract_in_place(rhs, multiply_transposed(multiply(lag_block(B, j), Psi), lag_block(B, j - k)));
  }
  Matrix X = rhs;  // X = B_k Psi
  // Integer division makes this the same as 2k <= q, so B_2k exists; for larger k, X is already
  // the right-hand side.
  if (k <= q / 2) {
    // X + B_2k X' = rhs, as (I + (I (x) B_2k) K) vec(X) = vec(rhs).
    const int mm = m * m;
    Matrix temp2d(mm, mm, 0.0);
    kronecker_product(m, m, m, m, identity_matrix(m), lag_block(B, 2 * k), temp2d);
    Matrix coef;
    commutation_columns(temp2d, m, coef);
    add_in_place(coef, identity_matrix(mm));
    Vector vect_phi(mm, 0.0);
    copy_matrix_contiguous(rhs, m, m, vect_phi);
    Matrix b(mm, 1, 0.0);
    for (int i = 1; i <= mm; ++i) b(i, 1) = vect_phi(i);
    Matrix x(mm, 1, 0.0);
    status = solve_linear_system_multi_rhs(mm, 1, coef, x, b);
    copy_matrix_into_zeroed(column_as_vector(x), m, m, X);
  }
  // Psi is symmetric, so X = B_k Psi is solved in transposed form, Psi B_k' = X'.
  Matrix Y(m, m, 0.0);
  status = solve_linear_system_multi_rhs(m, m, Psi, Y, transpose(X));
  return transpose(Y);
}

// s A + (1 - s) B, element by element.
template <typename Array>
Array blend(double s, const Array& A, const Array& B) {
  Array C = A;
  double* c = C.data();
  const double* b = B.data();
  for (int i = 0; i < C.size(); ++i) c[i] = s * c[i] + (1.0 - s) * b[i];
  return C;
}

// Equals the objective at zero weights and zero Psi when Gamma_u holds just lags 0..q: each
// residual is then the autocovariance itself.
double reference_objective(const LaggedArray& Gamma_u) {
  double sum = 0.0;
  for (int j = 1; j <= Gamma_u.cols(); ++j) {
    for (int i = 1; i <= Gamma_u.rows(); ++i) {
      for (int k = 0; k <= Gamma_u.max_lag(); ++k) sum += std::abs(Gamma_u(k, i, j));
    }
  }
  return sum;
}

}  // namespace

int fit_arma_weights_ls(int m, int q, const LaggedArray& phi_value, Matrix3& B, Matrix& psival,
                        IterationControl& control, int printtype, std::ostream& report) {
  assert(m >= 1 && q >= 1 && phi_value.max_lag() >= q && phi_value.rows() == m);
  const bool trace = printtype == kPrintLevelTrace;
  int status = 1;
  B.assign(q, m, m, 0.0);
  psival.assign(m, m, 0.0);
  double F_ref = reference_objective(phi_value);
  double F_best = F_ref;
  Matrix3 old_Bval = B;
  Matrix old_psival = psival;
  // Stays at the all-zero start until some iteration beats the starting objective.
  Matrix3 min_Bval = B;
  Matrix min_psival = psival;
  // Carried from one iteration to the next: if a step is accepted at 0.25, the next iteration
  // begins its trials at 0.25.
  double s = 1.0;
  int c = 0;
  if (trace) {
    write_formatted(report, "(4A12)",
                    {std::string("Iteration"), std::string("Stephalving"), std::string("Steplength"),
                     std::string("SSR")});
  }
  bool converged = false;
  for (int it = 1; it <= kMaFitIterationLimit; ++it) {
    // In the first iteration B is zero, so the system is the identity and Psi starts as
    // Gamma_u(0).
    psival = psi_from_lag0(m, q, phi_value, B, status);
    status = check_positive_definite(psival);
    const MaFitCriterion at_psi = ma_fit_criterion(m, q, phi_value, B, psival);
    if (at_psi.lambda_min < 0.0) {
      for (int i = 1; i <= m; ++i) psival(i, i) = psival(i, i) - at_psi.lambda_min + kDiagonalLift;
    }
    // Descending order matters: the equation for B_k uses the weights of higher lags, which this
    // sweep has already renewed.
    for (int k = q; k >= 1; --k) set_lag_block(B, k, weight_for_lag(m, q, k, phi_value, B, psival, status));

    int h = 0;
    for (; h <= control.ISTEPGS; ++h) {
      // B and psival are overwritten only on acceptance, so each halving blends the same two end
      // points.
      Matrix3 temp_Bval = blend(s, B, old_Bval);
      Matrix temp_psival = blend(s, psival, old_psival);
      const double F_t = ma_fit_criterion(m, q, phi_value, temp_Bval, temp_psival).F;
      // A trial that is not a number never replaces a finite point.
      const bool better = F_t <= F_ref;
      // Below RMINGS a finite trial is taken even if it is worse, which can raise F_ref; F_best is
      // kept apart for that reason.
      if (better || (std::isfinite(F_t) && s < control.RMINGS)) {
        F_ref = F_t;
        B = temp_Bval;
        old_Bval = temp_Bval;
        psival = temp_psival;
        old_psival = temp_psival;
        // Only a success at the first trial lengthens the step again, up to the full step.
        if (better && h == 0) s = std::min(2.0 * s, 1.0);
        break;
      }
      s *= 0.5;
    }
    // Scored again because a search without an accepted trial leaves B and psival at the solved
    // point, not at a blend.
    const double F = ma_fit_criterion(m, q, phi_value, B, psival).F;
    // The loop leaves h at ISTEPGS + 1 when no trial was accepted.
    const int h_print = std::min(h, control.ISTEPGS);
    if (trace) write_formatted(report, "(T4,I4,T16,I4,T25,2E12.4)", {it, h_print, s, F});
    if (F < kConvergedObjective) {
      converged = true;
      status = kMaFitConverged;
      break;
    }
    if (!std::isfinite(F)) {
      B = min_Bval;
      psival = min_psival;
      break;
    }
    if (F < F_best) {
      min_Bval = B;
      min_psival = psival;
      F_best = F;
      c = 0;
    } else {
      ++c;
    }
    // Counts consecutive iterations without a strict improvement: with NSTOPGS = 5 the sixth one
    // stops the fit.
    if (c > control.NSTOPGS) {
      B = min_Bval;
      psival = min_psival;
      break;
    }
  }
  if (!converged) control.ma_start_status = kMaStartDoubtful;
  return status;
}

MaFitCriterion ma_fit_criterion(int m, int q, const LaggedArray& Gamma_u, const Matrix3& B, const Matrix& Psi) {
  MaFitCriterion result;
  result.lambda_min = smallest_eigenvalue(Psi, m);
  const LaggedArray B_temp = padded_weights(m, q, B);
  // Lag 0 is summed over the full square, so each off-diagonal residual pair counts twice. For m =
  // q = 1, B = 0.5, Psi = 1 the implied values are 1.25 and 0.5; observed 1.25 and 0.6 give F =
  // 0.1.
  for (int k = 0; k <= q; ++k) {
    Matrix M(m, m, 0.0);
    for (int j = k; j <= q; ++j) {
      add_in_place(M, multiply_transposed(multiply(lag_block(B_temp, j), Psi), lag_block(B_temp, j - k)));
    }
    double SSR = 0.0;
    for (int j = 1; j <= m; ++j) {
      for (int i = 1; i <= m; ++i) SSR += std::abs(Gamma_u(k, i, j) - M(i, j));
    }
    result.F += SSR;
  }
  return result;
}

void commutation_columns(const Matrix& A, int m, Matrix& C) {
  const int mm = m * m;
  assert(A.rows() == mm && A.cols() == mm);
  // C is cleared before A is read, so the two must be different objects. For m = 2 columns 2 and 3
  // swap, while 1 and 4 stay.
  C.assign(mm, mm, 0.0);
  for (int j = 1; j <= m; ++j) {
    for (int i = 1; i <= m; ++i) {
      const int column = i + (j - 1) * m;
      const int source = j + (i - 1) * m;
      for (int r = 1; r <= mm; ++r) C(r, column) = A(r, source);
    }
  }
}

int check_positive_definite(Matrix& S) {
  const int m = S.rows();
  Vector packed(packed_size(m), 0.0);
  pack_symmetric_to_vech(S, m, packed);
  Vector D;
  Vector L;
  make_positive_definite(m, packed, D, L);
  Matrix twoS;
  covariance_from_ldl(kLdlNoKind, D, L, twoS);
  for (int j = 1; j <= m; ++j) {
    for (int i = 1; i <= m; ++i) {
      // The tolerance keeps rounding in the factorisation from counting as a repair.
      if (std::abs(S(i, j) - twoS(i, j)) > kReconstructionTolerance) {
        S = twoS;
        return kPsiReplaced;
      }
    }
  }
  return 0;
}
