// Identification constraints and their Jacobian
// (EstimationEngine::constraint_values_and_jacobian, state_covariance_terms).
//
// The state x(t+1) = A x(t) + G z(t) of s = r nf reals has the covariance
// Theta; the constraints are the unit factor variances Phi(0)(k, k) = 1 and
// the stationarity equations E = Theta - A Theta A' - G Psi G' = 0, whose
// cells (i, j), i <= j, follow the unit variances column by column.
#include <algorithm>
#include <cassert>

#include "estimation/estimation_engine.h"
#include "model/ldl_derivatives.h"

namespace {

int parameter_of(int code) {
  assert(code > kFirstCode);
  return code - kFirstCode;
}

// Column of stationarity cell (i, j), i <= j.
int stationarity_column(int m, int i, int j) { return m + j * (j - 1) / 2 + i; }

// C := A B' (A: n x k, B: n2 x k).
void multiply_transposed(const Matrix& A, const Matrix& B, Matrix& C) {
  for (int j = 1; j <= B.rows(); ++j) {
    for (int i = 1; i <= A.rows(); ++i) {
      double sum = 0.0;
      for (int t = 1; t <= A.cols(); ++t) sum += A(i, t) * B(j, t);
      C(i, j) = sum;
    }
  }
}

// C := A B.
void multiply(const Matrix& A, const Matrix& B, Matrix& C) {
  for (int j = 1; j <= B.cols(); ++j) {
    for (int i = 1; i <= A.rows(); ++i) {
      double sum = 0.0;
      for (int t = 1; t <= A.cols(); ++t) sum += A(i, t) * B(t, j);
      C(i, j) = sum;
    }
  }
}

// Adds the upper triangle of the s x s matrix D, column by column, to the
// stationarity columns of row t.
void add_stationarity_row(const Matrix& D, int m, int t, Matrix& constraints) {
  const int s = D.rows();
  for (int j = 1; j <= s; ++j) {
    for (int i = 1; i <= j; ++i) constraints(t, stationarity_column(m, i, j)) += D(i, j);
  }
}

// The derivative of -A Theta A' - G Psi G' with respect to an element in row
// rho of A or G is -(W + W'), W zero except row rho = w; its upper triangle
// is -w(j) at (rho, j), j > rho, -w(i) at (i, rho), i < rho, and -2 w(rho) at
// (rho, rho).
void add_single_row_derivative(const Vector& w, int rho, int m, int t, Matrix& constraints) {
  const int s = w.size();
  for (int i = 1; i < rho; ++i) constraints(t, stationarity_column(m, i, rho)) -= w(i);
  constraints(t, stationarity_column(m, rho, rho)) -= w(rho) + w(rho);
  for (int j = rho + 1; j <= s; ++j) constraints(t, stationarity_column(m, rho, j)) -= w(j);
}

}  // namespace

void EstimationEngine::state_covariance_terms() {
  const int m = spec.nf;
  const int r = std::max(spec.nar, spec.nma);
  const int s = r * m;
  ConstraintWork& w = constraint_work;
  w.bigA.assign(s, s, 0.0);
  w.bigG.assign(s, m, 0.0);
  w.work_ThetaAt.assign(s, s, 0.0);
  w.work_PsiGt.assign(m, s, 0.0);
  w.work_derivative.assign(s, s, 0.0);
  w.work_temp.assign(s, s, 0.0);

  for (int k = 1; k <= s - m; ++k) w.bigA(k, m + k) = 1.0;
  for (int l = 1; l <= std::min(r, spec.nar); ++l) {
    for (int j = 1; j <= m; ++j) {
      for (int i = 1; i <= m; ++i) w.bigA((l - 1) * m + i, j) = spec.Aval(l, i, j);
    }
  }
  for (int l = 1; l <= std::min(r, spec.nma); ++l) {
    for (int j = 1; j <= m; ++j) {
      for (int i = 1; i <= m; ++i) w.bigG((l - 1) * m + i, j) = spec.Bval(l, i, j);
    }
  }
  for (int j = 1; j <= m; ++j) {
    for (int i = 1; i <= s; ++i) w.bigG(i, j) += w.bigA(i, j);
  }

  covariance_from_ldl(kLdlTheta, spec.dthetaval, spec.kthetaval, w.current_Theta);
  multiply_transposed(w.current_Theta, w.bigA, w.work_ThetaAt);
  if (spec.psi_diagonal == 1) {
    w.current_Psi.assign(m, m, 0.0);
    for (int i = 1; i <= m; ++i) w.current_Psi(i, i) = spec.dpsival(i);
  } else {
    covariance_from_ldl(kLdlPsi, spec.dpsival, spec.kpsival, w.current_Psi);
  }
  multiply_transposed(w.current_Psi, w.bigG, w.work_PsiGt);
}

void EstimationEngine::constraint_values_and_jacobian(Matrix& constraints) {
  const int m = spec.nf;
  const int r = std::max(spec.nar, spec.nma);
  const int s = r * m;
  const int npar = fit.npar();
  const int nc = m + s * (s + 1) / 2;
  assert(constraints.rows() == npar + 1 && constraints.cols() == nc);
  assert(fit.phival.rows() == m);
  constraints.fill(0.0);
  ConstraintWork& w = constraint_work;

  // Derivative families, at the values as they stand.
  const int npsi = m * (m + 1) / 2;
  w.work_psi.assign(npsi, m, m, 0.0);
  if (spec.psi_diagonal == 0) {
    ldl_covariance_derivatives(spec.dpsival, spec.kpsival, w.work_psi);
  } else {
    for (int q = 1; q <= m; ++q) w.work_psi(q, q, q) = 1.0;
  }
  const int ntheta = s * (s + 1) / 2;
  w.work_theta.assign(ntheta, s, s, 0.0);
  if (s > 0) ldl_covariance_derivatives(spec.dthetaval, spec.kthetaval, w.work_theta);
  const int nkpsi = spec.psi_diagonal == 0 ? m * (m - 1) / 2 : 0;
  auto psi_row = [&](int q) { return parameter_of(q <= m ? spec.dpsifix(q) : spec.kpsifix(q - m)); };
  auto theta_row = [&](int q) { return parameter_of(q <= s ? spec.dthetafix(q) : spec.kthetafix(q - s)); };

  // Unit variances: Phi(0)(k, k) = Theta(k, k) + Psi(k, k).
  for (int k = 1; k <= m; ++k) {
    for (int q = 1; q <= m + nkpsi; ++q) constraints(psi_row(q), k) += w.work_psi(q, k, k);
    for (int q = 1; q <= ntheta; ++q) constraints(theta_row(q), k) += w.work_theta(q, k, k);
    constraints(npar + 1, k) = 1.0 - fit.phival(0, k, k);
  }
  if (s == 0) return;

  state_covariance_terms();
  const Matrix& A = w.bigA;
  const Matrix& G = w.bigG;

  // Theta parameters: D = dT - A dT A'.
  for (int q = 1; q <= ntheta; ++q) {
    for (int j = 1; j <= s; ++j) {
      for (int i = 1; i <= s; ++i) {
        double sum = 0.0;
        for (int t = 1; t <= s; ++t) sum += A(i, t) * w.work_theta(q, t, j);
        w.work_temp(i, j) = sum;
      }
    }
    for (int j = 1; j <= s; ++j) {
      for (int i = 1; i <= j; ++i) {
        double sum = 0.0;
        for (int t = 1; t <= s; ++t) sum += w.work_temp(i, t) * A(j, t);
        w.work_derivative(i, j) = w.work_theta(q, i, j) - sum;
      }
    }
    add_stationarity_row(w.work_derivative, m, theta_row(q), constraints);
  }

  // Psi parameters: D = -G dP G'.
  for (int q = 1; q <= m + nkpsi; ++q) {
    for (int j = 1; j <= s; ++j) {
      for (int i = 1; i <= m; ++i) {
        double sum = 0.0;
        for (int t = 1; t <= m; ++t) sum += w.work_psi(q, i, t) * G(j, t);
        w.work_temp(i, j) = sum;  // dP G', m x s
      }
    }
    for (int j = 1; j <= s; ++j) {
      for (int i = 1; i <= j; ++i) {
        double sum = 0.0;
        for (int t = 1; t <= m; ++t) sum += G(i, t) * w.work_temp(t, j);
        w.work_derivative(i, j) = -sum;
      }
    }
    add_stationarity_row(w.work_derivative, m, psi_row(q), constraints);
  }

  // AR and MA weights: one non-zero row each, from the products formed once.
  w.row.assign(s, 0.0);
  for (int l = 1; l <= spec.nar; ++l) {
    for (int i = 1; i <= m; ++i) {
      for (int j = 1; j <= m; ++j) {
        if (spec.Afix(l, i, j) == 0) continue;
        for (int c = 1; c <= s; ++c) w.row(c) = w.work_ThetaAt(j, c) + w.work_PsiGt(j, c);
        add_single_row_derivative(w.row, (l - 1) * m + i, m, parameter_of(spec.Afix(l, i, j)), constraints);
      }
    }
  }
  for (int l = 1; l <= spec.nma; ++l) {
    for (int i = 1; i <= m; ++i) {
      for (int j = 1; j <= m; ++j) {
        if (spec.Bfix(l, i, j) == 0) continue;
        for (int c = 1; c <= s; ++c) w.row(c) = w.work_PsiGt(j, c);
        add_single_row_derivative(w.row, (l - 1) * m + i, m, parameter_of(spec.Bfix(l, i, j)), constraints);
      }
    }
  }

  // Values: A Theta A' + G Psi G' - Theta.
  multiply(A, w.work_ThetaAt, w.work_temp);
  for (int j = 1; j <= s; ++j) {
    for (int i = 1; i <= s; ++i) {
      double sum = 0.0;
      for (int t = 1; t <= m; ++t) sum += G(i, t) * w.work_PsiGt(t, j);
      w.work_derivative(i, j) = -(w.current_Theta(i, j) - w.work_temp(i, j) - sum);
    }
  }
  for (int j = 1; j <= s; ++j) {
    for (int i = 1; i <= j; ++i) constraints(npar + 1, stationarity_column(m, i, j)) = w.work_derivative(i, j);
  }
}
