// Jacobian of the implied lagged matrices (EstimationEngine::implied_jacobian
// and its parts).
//
// With Pi_j the coefficients of A(z)^-1, C_s = Theta_{s+1,1} + B_s Psi
// (s = 0..S-1, S = max(nar, nma + 1), B_0 = I) and W_k = sum_s Pi_{k-s} B_s,
//   Phi(k) = sum_{s=0..min(k, S-1)} Pi_{k-s} C_s,
//   Sigma(k) = Lambda Phi(k) Lambda' + [k = 0] diag(eps) + [SPEAR] diag(xi rho^k),
// and every part below adds the derivative of Sigma(k) with respect to one
// family of parameters into whole_derivative.
#include <algorithm>
#include <cassert>

#include "estimation/estimation_engine.h"
#include "model/ldl_derivatives.h"
#include "util/block_toeplitz.h"

namespace {

int parameter_of(int code) { return code - kFirstCode; }

// out(k) := Lambda M(k) for every block k of M (nf x nf blocks).
void left_multiply_blocks(const Matrix& loadings, const LaggedArray& M, LaggedArray& out) {
  const int mv = loadings.rows();
  const int m = loadings.cols();
  for (int k = 0; k <= M.max_lag(); ++k) {
    for (int j = 1; j <= m; ++j) {
      for (int a = 1; a <= mv; ++a) {
        double sum = 0.0;
        for (int t = 1; t <= m; ++t) sum += loadings(a, t) * M(k, t, j);
        out(k, a, j) = sum;
      }
    }
  }
}

// D += X_a Y for nf x nf blocks, X_a block a of a lagged array.
void add_block_times(const LaggedArray& X, int a, const LaggedArray& Y, int b, Matrix& D) {
  const int m = D.rows();
  for (int j = 1; j <= m; ++j) {
    for (int i = 1; i <= m; ++i) {
      double sum = 0.0;
      for (int t = 1; t <= m; ++t) sum += X(a, i, t) * Y(b, t, j);
      D(i, j) += sum;
    }
  }
}

// out(k, a, b) += sum_t LX(a, t) Lambda(b, t), the sum over t in order. The
// Jacobian adds one such product for every parameter and lag at every trial
// point, so the column-major arrays are read through their data (0-based:
// Lambda(a, t) at lambda[a + mv t], out(k, a, b) at cell[lags (a + mv b)]).
void add_times_loadings_transposed(const Matrix& LX, const Matrix& loadings, LaggedArray& out, int k) {
  const int mv = loadings.rows();
  const int m = loadings.cols();
  assert(LX.rows() == mv && LX.cols() == m);
  assert(0 <= k && k <= out.max_lag() && out.rows() == mv && out.cols() == mv);
  const double* lx = LX.data();
  const double* lambda = loadings.data();
  const int lags = out.max_lag() + 1;
  double* cell = out.data() + k;
  for (int b = 0; b < mv; ++b) {
    for (int a = 0; a < mv; ++a) {
      double sum = 0.0;
      for (int t = 0; t < m; ++t) sum += lx[a + mv * t] * lambda[b + mv * t];
      cell[lags * (a + mv * b)] += sum;
    }
  }
}

}  // namespace

// out(k) += (Lambda X) Lambda', each sum over t in order.
void EstimationEngine::add_loading_sandwich(int q, int k, const Matrix& X) {
  const Matrix& loadings = spec.loadval;
  const int mv = loadings.rows();
  const int m = loadings.cols();
  Matrix& LX = jacobian_work.X;
  assert(X.rows() == m && X.cols() == m && LX.rows() == mv && LX.cols() == m);
  const double* lambda = loadings.data();
  const double* x = X.data();
  double* lx = LX.data();
  for (int j = 0; j < m; ++j) {
    for (int a = 0; a < mv; ++a) {
      double sum = 0.0;
      for (int t = 0; t < m; ++t) sum += lambda[a + mv * t] * x[t + m * j];
      lx[a + mv * j] = sum;
    }
  }
  add_times_loadings_transposed(LX, loadings, fit.whole_derivative(q), k);
}

void EstimationEngine::implied_jacobian() {
  const int m = spec.nf;
  const int mv = spec.mv;
  const int L = spec.nlag;
  const int p = spec.nar;
  const int npar = fit.npar();
  assert(fit.phival.max_lag() == L && fit.phival.rows() == m);
  assert(L >= p + spec.nma);

  if (fit.whole_derivative.size() != npar) fit.whole_derivative = Array1<LaggedArray>(npar);
  for (LaggedArray& column : fit.whole_derivative) column.assign(L, mv, mv, 0.0);

  JacobianWork& w = jacobian_work;
  w.va.assign(L, m, m, 0.0);
  w.inva.assign(L, m, m, 0.0);
  for (int i = 1; i <= m; ++i) w.va(0, i, i) = 1.0;
  for (int l = 1; l <= std::min(p, L); ++l) {
    for (int j = 1; j <= m; ++j) {
      for (int i = 1; i <= m; ++i) w.va(l, i, j) = -spec.Aval(l, i, j);
    }
  }
  btt_inverse(w.va, kBttIdentityLeadingBlock, std::min(p, L) + 1, w.inva);
  w.D.assign(m, m, 0.0);
  w.X.assign(mv, m, 0.0);

  jacobian_loading_part(w.inva);
  if (p > 0) jacobian_ar_part(w.inva);
  if (spec.nma > 0) jacobian_ma_part(w.inva);
  jacobian_shock_cov_part(w.inva);
  jacobian_state_cov_part(w.inva);
  jacobian_unique_parts();
}

// d Sigma(k) / d Lambda(g, i): column g gains (Lambda Phi(k))(:, i), row g
// gains (Lambda Phi(k)')(:, i); the cell (g, g) gets both.
void EstimationEngine::jacobian_loading_part(const LaggedArray& /*inva*/) {
  const int m = spec.nf;
  const int mv = spec.mv;
  const int L = spec.nlag;
  JacobianWork& w = jacobian_work;
  w.LPhi.assign(L, mv, m, 0.0);
  w.LPhiT.assign(L, mv, m, 0.0);
  left_multiply_blocks(spec.loadval, fit.phival, w.LPhi);
  for (int k = 0; k <= L; ++k) {
    for (int i = 1; i <= m; ++i) {
      for (int b = 1; b <= mv; ++b) {
        double sum = 0.0;
        for (int t = 1; t <= m; ++t) sum += spec.loadval(b, t) * fit.phival(k, i, t);
        w.LPhiT(k, b, i) = sum;
      }
    }
  }
  for (int i = 1; i <= m; ++i) {
    for (int g = 1; g <= mv; ++g) {
      const int code = spec.loadfix(g, i);
      if (code == 0) continue;
      LaggedArray& out = fit.whole_derivative(parameter_of(code));
      for (int k = 0; k <= L; ++k) {
        for (int a = 1; a <= mv; ++a) out(k, a, g) += w.LPhi(k, a, i);
        for (int b = 1; b <= mv; ++b) out(k, g, b) += w.LPhiT(k, b, i);
      }
    }
  }
}

// d Pi_j / d A_l(i, g) = sum_{b=0..j-l} Pi_{j-l-b} E_ig Pi_b, and
// d Sigma(k) = Lambda [sum_s (d Pi_{k-s}) C_s] Lambda' over k - s >= l.
void EstimationEngine::jacobian_ar_part(const LaggedArray& inva) {
  const int m = spec.nf;
  const int L = spec.nlag;
  const int S = std::max(spec.nar, spec.nma + 1);
  JacobianWork& w = jacobian_work;
  w.C.assign(S - 1, m, m, 0.0);
  const int r = std::max(spec.nar, spec.nma);
  for (int s = 0; s <= S - 1; ++s) {
    if (s <= r - 1) {
      for (int j = 1; j <= m; ++j) {
        for (int i = 1; i <= m; ++i) w.C(s, i, j) = fit.theta1(s + 1, i, j);
      }
    }
    if (s <= spec.nma) {
      for (int j = 1; j <= m; ++j) {
        for (int i = 1; i <= m; ++i) {
          double sum = 0.0;
          for (int t = 1; t <= m; ++t) {
            const double Bst = s == 0 ? (i == t ? 1.0 : 0.0) : spec.Bval(s, i, t);
            sum += Bst * spec.psival(t, j);
          }
          w.C(s, i, j) += sum;
        }
      }
    }
  }
  w.dPi.assign(L, m, m, 0.0);
  for (int l = 1; l <= spec.nar; ++l) {
    for (int i = 1; i <= m; ++i) {
      for (int g = 1; g <= m; ++g) {
        const int code = spec.Afix(l, i, g);
        if (code == 0) continue;
        const int q = parameter_of(code);
        // dPi(j) = d Pi_{j+l}: outer products of column i of Pi_{j-b} with row g of Pi_b.
        for (int j = 0; j <= L - l; ++j) {
          for (int y = 1; y <= m; ++y) {
            for (int x = 1; x <= m; ++x) {
              double sum = 0.0;
              for (int b = 0; b <= j; ++b) sum += inva(j - b, x, i) * inva(b, g, y);
              w.dPi(j, x, y) = sum;
            }
          }
        }
        for (int k = l; k <= L; ++k) {
          w.D.fill(0.0);
          for (int s = 0; s <= std::min(k, S - 1) && k - s >= l; ++s) add_block_times(w.dPi, k - s - l, w.C, s, w.D);
          add_loading_sandwich(q, k, w.D);
        }
      }
    }
  }
}

// d Sigma(k) / d B_e(i, g) = (Lambda Pi_{k-e})(:, i) (Lambda Psi)(:, g)', k >= e.
void EstimationEngine::jacobian_ma_part(const LaggedArray& inva) {
  const int m = spec.nf;
  const int mv = spec.mv;
  const int L = spec.nlag;
  JacobianWork& w = jacobian_work;
  w.LPi.assign(L, mv, m, 0.0);
  left_multiply_blocks(spec.loadval, inva, w.LPi);
  w.LPsi.assign(mv, m, 0.0);
  for (int j = 1; j <= m; ++j) {
    for (int a = 1; a <= mv; ++a) {
      double sum = 0.0;
      for (int t = 1; t <= m; ++t) sum += spec.loadval(a, t) * spec.psival(t, j);
      w.LPsi(a, j) = sum;
    }
  }
  for (int e = 1; e <= spec.nma; ++e) {
    for (int i = 1; i <= m; ++i) {
      for (int g = 1; g <= m; ++g) {
        const int code = spec.Bfix(e, i, g);
        if (code == 0) continue;
        LaggedArray& out = fit.whole_derivative(parameter_of(code));
        for (int k = e; k <= L; ++k) {
          for (int b = 1; b <= mv; ++b) {
            for (int a = 1; a <= mv; ++a) out(k, a, b) += w.LPi(k - e, a, i) * w.LPsi(b, g);
          }
        }
      }
    }
  }
}

// d Sigma(k) / d theta_t = Lambda W_k (d Psi / d theta_t) Lambda' for the LDL'
// parameters of Psi (the diagonal ones first); with a diagonal Psi only
// d Psi / d dpsi(j) = E_jj.
void EstimationEngine::jacobian_shock_cov_part(const LaggedArray& inva) {
  const int m = spec.nf;
  const int mv = spec.mv;
  const int L = spec.nlag;
  JacobianWork& w = jacobian_work;
  w.W.assign(L, m, m, 0.0);
  for (int k = 0; k <= L; ++k) {
    for (int s = 0; s <= std::min(k, spec.nma); ++s) {
      for (int j = 1; j <= m; ++j) {
        for (int i = 1; i <= m; ++i) {
          double sum = 0.0;
          for (int t = 1; t <= m; ++t) {
            const double Bs = s == 0 ? (t == j ? 1.0 : 0.0) : spec.Bval(s, t, j);
            sum += inva(k - s, i, t) * Bs;
          }
          w.W(k, i, j) += sum;
        }
      }
    }
  }
  w.LW.assign(L, mv, m, 0.0);
  left_multiply_blocks(spec.loadval, w.W, w.LW);

  if (spec.psi_diagonal == 1) {
    for (int j = 1; j <= m; ++j) {
      assert(spec.dpsifix(j) > kFirstCode);
      LaggedArray& out = fit.whole_derivative(parameter_of(spec.dpsifix(j)));
      for (int k = 0; k <= L; ++k) {
        for (int b = 1; b <= mv; ++b) {
          for (int a = 1; a <= mv; ++a) out(k, a, b) += w.LW(k, a, j) * spec.loadval(b, j);
        }
      }
    }
    return;
  }
  const int nparams = m + m * (m - 1) / 2;
  w.dpsi.assign(nparams, m, m, 0.0);
  ldl_covariance_derivatives(spec.dpsival, spec.kpsival, w.dpsi);
  for (int t = 1; t <= nparams; ++t) {
    const int code = t <= m ? spec.dpsifix(t) : spec.kpsifix(t - m);
    assert(code > kFirstCode);
    LaggedArray& out = fit.whole_derivative(parameter_of(code));
    for (int k = 0; k <= L; ++k) {
      // X = (Lambda W_k) dPsi_t, then X Lambda'.
      for (int j = 1; j <= m; ++j) {
        for (int a = 1; a <= mv; ++a) {
          double sum = 0.0;
          for (int u = 1; u <= m; ++u) sum += w.LW(k, a, u) * w.dpsi(t, u, j);
          w.X(a, j) = sum;
        }
      }
      add_times_loadings_transposed(w.X, spec.loadval, out, k);
    }
  }
}

// d Sigma(k) / d theta_t = Lambda [sum_{s=0..min(k, r-1)} Pi_{k-s} (d Theta / d theta_t)_{s+1,1}] Lambda'.
void EstimationEngine::jacobian_state_cov_part(const LaggedArray& inva) {
  const int m = spec.nf;
  const int L = spec.nlag;
  const int r = std::max(spec.nar, spec.nma);
  const int s = r * m;
  if (s == 0) return;
  JacobianWork& w = jacobian_work;
  const int nparams = s + s * (s - 1) / 2;
  w.dtheta.assign(nparams, s, s, 0.0);
  ldl_covariance_derivatives(spec.dthetaval, spec.kthetaval, w.dtheta);
  for (int t = 1; t <= nparams; ++t) {
    const int code = t <= s ? spec.dthetafix(t) : spec.kthetafix(t - s);
    assert(code > kFirstCode);
    const int q = parameter_of(code);
    for (int k = 0; k <= L; ++k) {
      w.D.fill(0.0);
      for (int e = 0; e <= std::min(k, r - 1); ++e) {
        for (int j = 1; j <= m; ++j) {
          for (int i = 1; i <= m; ++i) {
            double sum = 0.0;
            for (int u = 1; u <= m; ++u) sum += inva(k - e, i, u) * w.dtheta(t, e * m + u, j);
            w.D(i, j) += sum;
          }
        }
      }
      add_loading_sandwich(q, k, w.D);
    }
  }
}

// The unique parts touch only the diagonal cells of their own variable.
void EstimationEngine::jacobian_unique_parts() {
  const int L = spec.nlag;
  if (spec.spear == kSpearYes) {
    for (int i = 1; i <= spec.mv; ++i) {
      const double rho = spec.rhoval(i);
      if (spec.rhofix(i) != 0) {
        LaggedArray& out = fit.whole_derivative(parameter_of(spec.rhofix(i)));
        double rho_power = 1.0;  // rho^(k-1)
        for (int k = 1; k <= L; ++k) {
          out(k, i, i) += k * spec.xival(i) * rho_power;
          rho_power *= rho;
        }
      }
      if (spec.xifix(i) != 0) {
        LaggedArray& out = fit.whole_derivative(parameter_of(spec.xifix(i)));
        double rho_power = 1.0;  // rho^k
        for (int k = 0; k <= L; ++k) {
          out(k, i, i) += rho_power;
          rho_power *= rho;
        }
      }
    }
  }
  for (int i = 1; i <= spec.mv; ++i) {
    if (spec.epsfix(i) != 0) fit.whole_derivative(parameter_of(spec.epsfix(i)))(0, i, i) += 1.0;
  }
}
