// Transformation of a whole dynamic solution and the reference-variable sign step.
#include "rotation/dynamic_transformation.h"

#include <cassert>

#include "util/matrix_algebra.h"
#include "util/matrix_helpers.h"

namespace {

// X := X T for X (n x m).
void multiply_right(Matrix& X, const Matrix& T) {
  const int n = X.rows();
  const int m = T.cols();
  Matrix product(n, m, 0.0);
  for (int j = 1; j <= m; ++j) {
    for (int i = 1; i <= n; ++i) {
      double sum = 0.0;
      for (int t = 1; t <= T.rows(); ++t) sum += X(i, t) * T(t, j);
      product(i, j) = sum;
    }
  }
  X = product;
}

// P Y Q for m x m matrices.
Matrix sandwich(const Matrix& P, const Matrix& Y, const Matrix& Q) {
  const int m = Y.rows();
  Matrix left(m, m, 0.0);
  for (int j = 1; j <= m; ++j) {
    for (int i = 1; i <= m; ++i) {
      double sum = 0.0;
      for (int t = 1; t <= m; ++t) sum += P(i, t) * Y(t, j);
      left(i, j) = sum;
    }
  }
  Matrix product(m, m, 0.0);
  for (int j = 1; j <= m; ++j) {
    for (int i = 1; i <= m; ++i) {
      double sum = 0.0;
      for (int t = 1; t <= m; ++t) sum += left(i, t) * Q(t, j);
      product(i, j) = sum;
    }
  }
  return product;
}

// Every lag slice k of X := P X(k) Q.
void transform_lagged(const Matrix& P, const Matrix& Q, LaggedArray& X) {
  const int m = X.rows();
  for (int k = 0; k <= X.max_lag(); ++k) {
    Matrix slice(m, m);
    for (int j = 1; j <= m; ++j)
      for (int i = 1; i <= m; ++i) slice(i, j) = X(k, i, j);
    const Matrix product = sandwich(P, slice, Q);
    for (int j = 1; j <= m; ++j)
      for (int i = 1; i <= m; ++i) X(k, i, j) = product(i, j);
  }
}

// Every weight matrix k = 1..order of W := P W_k Q.
void transform_weights(const Matrix& P, const Matrix& Q, Matrix3& W) {
  const int m = W.dim2();
  for (int k = 1; k <= W.dim1(); ++k) {
    Matrix slice(m, m);
    for (int j = 1; j <= m; ++j)
      for (int i = 1; i <= m; ++i) slice(i, j) = W(k, i, j);
    const Matrix product = sandwich(P, slice, Q);
    for (int j = 1; j <= m; ++j)
      for (int i = 1; i <= m; ++i) W(k, i, j) = product(i, j);
  }
}

}  // namespace

void apply_transformation_with_inverse(const Matrix& T, const Matrix& Tinv, DynamicSolution& solution) {
  const int m = T.rows();
  assert(T.cols() == m && Tinv.rows() == m && Tinv.cols() == m);
  assert(solution.loadings.cols() == m && solution.phi.rows() == m);
  const Matrix Tinv_t = transpose(Tinv);
  multiply_right(solution.loadings, T);
  transform_lagged(Tinv, Tinv_t, solution.phi);
  transform_weights(Tinv, T, solution.A);
  transform_weights(Tinv, T, solution.B);
  if (!solution.psi.empty()) solution.psi = sandwich(Tinv, solution.psi, Tinv_t);
}

int apply_transformation(const Matrix& T, DynamicSolution& solution, std::ostream& console) {
  Matrix inv_transformation(T.rows(), T.cols(), 0.0);
  const int status = invert_matrix_lu(T, inv_transformation, console);
  // A transformation without an inverse is no change of factors: keep the solution.
  if (status != 0) return status;
  apply_transformation_with_inverse(T, inv_transformation, solution);
  return 0;
}

int reflect_to_reference_variables(const IntVector& column_sign, DynamicSolution& solution) {
  const int m = solution.loadings.cols();
  if (column_sign.empty()) return 0;
  assert(column_sign.size() == m);
  Matrix D(m, m, 0.0);
  int reflected = 0;
  for (int j = 1; j <= m; ++j) {
    D(j, j) = 1.0;
    const int r = column_sign(j);
    if (r == 0) continue;
    assert(1 <= r && r <= solution.loadings.rows());
    // A zero reference loading gives no direction: it is reflected like a negative one.
    if (solution.loadings(r, j) <= 0.0) {
      D(j, j) = -1.0;
      ++reflected;
    }
  }
  // D is its own inverse.
  apply_transformation_with_inverse(D, D, solution);
  return reflected;
}

Matrix lag_zero_matrix(const LaggedArray& phi) {
  const int m = phi.rows();
  Matrix phi0(m, m);
  for (int j = 1; j <= m; ++j)
    for (int i = 1; i <= m; ++i) phi0(i, j) = phi(0, i, j);
  return phi0;
}
