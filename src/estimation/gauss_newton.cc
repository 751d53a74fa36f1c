// Gauss-Newton cross-products (EstimationEngine::gauss_newton_cross_products).
//
// Every cell of every lag is one observation with the row
//   [d Sigma_k(i, j) / d para(1..npar), S_k(i, j) - Sigma_k(i, j)],
// so the products delta' (w delta) yield J'WJ, J'We and e'We together.
#include <cassert>
#include <vector>

#include "estimation/estimation_engine.h"

namespace {

// hessian(b, a) = sum_r delta(r, b) work(r, a) for b <= a <= npar, and
// hessian(npar + 1, b) likewise with the residual column on the left, the
// rows in their order. Rows where the sparser of the two columns is zero add exact zeros,
// so they may be skipped: a loading's column is non-zero only in its
// variable's row and column, a unique part's in one cell per lag. The sums
// are those of the full product, term for term.
void form_cross_products(CrossProductWork& w, int npar) {
  const int n_obs = w.delta.rows();
  const int cols = npar + 1;
  w.nonzero_rows.resize(static_cast<std::size_t>(cols));
  for (int c = 1; c <= cols; ++c) {
    std::vector<int>& rows = w.nonzero_rows[static_cast<std::size_t>(c - 1)];
    rows.clear();
    for (int r = 1; r <= n_obs; ++r) {
      if (w.delta(r, c) != 0.0) rows.push_back(r);
    }
  }
  auto cross_product = [&](int left, int right) {
    const std::vector<int>& rows_left = w.nonzero_rows[static_cast<std::size_t>(left - 1)];
    const std::vector<int>& rows_right = w.nonzero_rows[static_cast<std::size_t>(right - 1)];
    const std::vector<int>& rows = rows_left.size() < rows_right.size() ? rows_left : rows_right;
    const double* delta_left = &w.delta(1, left) - 1;  // 1-based row access
    const double* work_right = &w.work(1, right) - 1;
    double sum = 0.0;
    for (const int r : rows) sum += delta_left[r] * work_right[r];
    return sum;
  };
  // Pairs of mostly non-zero columns run over every row, four sums at a time:
  // independent sums, each still in row order, so the additions need not
  // wait for each other; the zero terms they include change no sum.
  auto dense = [&](int c) {
    return 4 * static_cast<int>(w.nonzero_rows[static_cast<std::size_t>(c - 1)].size()) > n_obs;
  };
  for (int a = 1; a <= npar; ++a) {
    const double* work_a = &w.work(1, a);
    int group[4];
    int grouped = 0;
    auto flush = [&] {
      if (grouped == 4) {
        const double* c0 = &w.delta(1, group[0]);
        const double* c1 = &w.delta(1, group[1]);
        const double* c2 = &w.delta(1, group[2]);
        const double* c3 = &w.delta(1, group[3]);
        double s0 = 0.0, s1 = 0.0, s2 = 0.0, s3 = 0.0;
        for (int r = 0; r < n_obs; ++r) {
          const double x = work_a[r];
          s0 += c0[r] * x;
          s1 += c1[r] * x;
          s2 += c2[r] * x;
          s3 += c3[r] * x;
        }
        w.hessian(group[0], a) = s0;
        w.hessian(group[1], a) = s1;
        w.hessian(group[2], a) = s2;
        w.hessian(group[3], a) = s3;
      } else {
        for (int g = 0; g < grouped; ++g) w.hessian(group[g], a) = cross_product(group[g], a);
      }
      grouped = 0;
    };
    for (int b = 1; b <= a; ++b) {
      if (!(dense(a) && dense(b))) {
        w.hessian(b, a) = cross_product(b, a);
        continue;
      }
      group[grouped++] = b;
      if (grouped == 4) flush();
    }
    if (grouped > 0) flush();
  }
  // The last row: the residual column on the left.
  for (int b = 1; b <= cols; ++b) w.hessian(cols, b) = cross_product(cols, b);
}

}  // namespace

void EstimationEngine::gauss_newton_cross_products(const LaggedArray& observed, const LaggedArray& implied,
                                                   const Array1<LaggedArray>& jacobian, const Matrix& constraints,
                                                   Vector& packed, const Vector& weights) {
  const int L = observed.max_lag();
  const int p = observed.rows();
  const int npar = jacobian.size();
  const int nc = constraints.cols();
  const int N = npar + nc + 1;
  const int n_obs = (L + 1) * p * p;
  assert(implied.max_lag() == L && implied.rows() == p && observed.cols() == p);
  assert(constraints.rows() == npar + 1 && weights.size() >= L + 1);
  for (const LaggedArray& column : jacobian) assert(column.max_lag() == L && column.rows() == p);

  CrossProductWork& w = cross_product_work;
  // Every element of delta and work is written below: clear them only when
  // their shape changes.
  if (w.delta.rows() != n_obs || w.delta.cols() != npar + 1) {
    w.delta.assign(n_obs, npar + 1, 0.0);
    w.work.assign(n_obs, npar + 1, 0.0);
  }
  w.hessian.assign(npar + 1, npar + 1, 0.0);

  // Rows by lag, then row i, then column j.
  for (int t = 1; t <= npar; ++t) {
    const LaggedArray& column = jacobian(t);
    int row = 0;
    for (int k = 0; k <= L; ++k) {
      for (int i = 1; i <= p; ++i) {
        for (int j = 1; j <= p; ++j) w.delta(++row, t) = column(k, i, j);
      }
    }
  }
  int row = 0;
  for (int k = 0; k <= L; ++k) {
    for (int i = 1; i <= p; ++i) {
      for (int j = 1; j <= p; ++j) {
        ++row;
        w.delta(row, npar + 1) = observed(k, i, j) - implied(k, i, j);
      }
    }
  }
  // The weight multiplies each product once, through the weighted copy.
  for (int c = 1; c <= npar + 1; ++c) {
    for (int k = 0; k <= L; ++k) {
      for (int r = k * p * p + 1; r <= (k + 1) * p * p; ++r) w.work(r, c) = w.delta(r, c) * weights(k + 1);
    }
  }
  form_cross_products(w, npar);

  packed.assign(N * (N + 1) / 2, 0.0);
  for (int a = 1; a <= npar; ++a) {
    for (int b = 1; b <= a; ++b) packed(packed_index(a, b)) = w.hessian(b, a);
  }
  for (int a = npar + 1; a <= npar + nc; ++a) {
    for (int b = 1; b <= npar; ++b) packed(packed_index(a, b)) = constraints(b, a - npar);
  }
  for (int b = 1; b <= npar; ++b) packed(packed_index(N, b)) = w.hessian(npar + 1, b);
  for (int k = 1; k <= nc; ++k) packed(packed_index(N, npar + k)) = constraints(npar + 1, k);
  packed(packed_index(N, N)) = 0.5 * w.hessian(npar + 1, npar + 1);
}
