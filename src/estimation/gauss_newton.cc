// Gauss-Newton cross-products (EstimationEngine::gauss_newton_cross_products).
//
// Every cell of every lag is one observation with the row
//   [d Sigma_k(i, j) / d para(1..npar), S_k(i, j) - Sigma_k(i, j)],
// so the products delta' (w delta) yield J'WJ, J'We and e'We together.
#include <algorithm>
#include <cassert>
#include <vector>

#include "estimation/estimation_engine.h"

namespace {

// One cross-product sum: left(r) * right(r) over rows r, 1-based pointers.
struct PairSum {
  const double* left;
  const double* right;
  double* out;
};

// Four sums over the same rows at once: independent additions, each sum
// still in row order.
void accumulate_four(const std::vector<int>& rows, const PairSum* sums) {
  double s0 = 0.0, s1 = 0.0, s2 = 0.0, s3 = 0.0;
  for (const int r : rows) {
    s0 += sums[0].left[r] * sums[0].right[r];
    s1 += sums[1].left[r] * sums[1].right[r];
    s2 += sums[2].left[r] * sums[2].right[r];
    s3 += sums[3].left[r] * sums[3].right[r];
  }
  *sums[0].out = s0;
  *sums[1].out = s1;
  *sums[2].out = s2;
  *sums[3].out = s3;
}

void accumulate_one(const std::vector<int>& rows, const PairSum& sum) {
  double s = 0.0;
  for (const int r : rows) s += sum.left[r] * sum.right[r];
  *sum.out = s;
}

// Column c of delta and of work in one pass over the rows
// r = k p^2 + (i - 1) p + j (lag k, then row i, then column j): delta(r, c)
// is the cell's value, work(r, c) the value times the weight of lag k, and
// the rows where the value is non-zero are listed in row order. cell(o)
// gives the value at offset o of a lagged array of lags 0..L and order p.
template <typename Cell>
void fill_column(CrossProductWork& w, int c, int L, int p, const Vector& weights, Cell cell) {
  double* delta = &w.delta(1, c);
  double* work = &w.work(1, c);
  std::vector<int>& rows = w.nonzero_rows[static_cast<std::size_t>(c - 1)];
  rows.clear();
  const int row_stride = L + 1;           // offsets between rows i of a lagged array
  const int column_stride = (L + 1) * p;  // and between its columns j
  int r = 0;
  for (int k = 0; k <= L; ++k) {
    const double weight = weights(k + 1);
    for (int i = 1; i <= p; ++i) {
      for (int j = 1; j <= p; ++j) {
        const double value = cell(k + row_stride * (i - 1) + column_stride * (j - 1));
        delta[r] = value;
        work[r] = value * weight;
        ++r;
        if (value != 0.0) rows.push_back(r);
      }
    }
  }
}

// hessian(b, a) = sum_r delta(r, b) work(r, a) for b <= a <= npar, and
// hessian(npar + 1, b) = sum_r delta(r, npar + 1) work(r, b), the residual
// column on the left, the rows in their order. A row where either column is
// zero adds an exact zero, so each sum runs over the non-zero rows of the
// sparser of its two columns: a loading's column is non-zero only in its
// variable's row and column, a unique part's in one cell per lag. The sums
// are those of the full product, term for term.
void form_cross_products(CrossProductWork& w, int npar) {
  const int cols = npar + 1;
  auto count = [&](int c) { return w.nonzero_rows[static_cast<std::size_t>(c - 1)].size(); };
  auto delta_column = [&](int c) { return &w.delta(1, c) - 1; };
  auto work_column = [&](int c) { return &w.work(1, c) - 1; };
  // Each pair of columns is summed once, over the rows of its sparser
  // column (the driver d; between equals, the lower number).
  for (int d = 1; d <= cols; ++d) {
    const std::vector<int>& rows = w.nonzero_rows[static_cast<std::size_t>(d - 1)];
    PairSum group[4];
    int grouped = 0;
    for (int o = 1; o <= cols; ++o) {
      if (count(o) < count(d) || (count(o) == count(d) && o < d)) continue;
      const int lo = std::min(d, o);
      const int hi = std::max(d, o);
      group[grouped++] = hi == cols ? PairSum{delta_column(cols), work_column(lo), &w.hessian(cols, lo)}
                                    : PairSum{delta_column(lo), work_column(hi), &w.hessian(lo, hi)};
      if (grouped == 4) {
        accumulate_four(rows, group);
        grouped = 0;
      }
    }
    for (int g = 0; g < grouped; ++g) accumulate_one(rows, group[g]);
  }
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
  w.nonzero_rows.resize(static_cast<std::size_t>(npar + 1));

  // The weight multiplies each product once, through the weighted copy.
  for (int t = 1; t <= npar; ++t) {
    const double* column = jacobian(t).data();
    fill_column(w, t, L, p, weights, [column](int o) { return column[o]; });
  }
  const double* S = observed.data();
  const double* Sigma = implied.data();
  fill_column(w, npar + 1, L, p, weights, [S, Sigma](int o) { return S[o] - Sigma[o]; });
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
