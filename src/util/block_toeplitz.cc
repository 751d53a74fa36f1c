/*
 * Multiplies and inverts block-Toeplitz matrices on their first block columns alone. Both public
 * routines check shapes, clear the output, then accumulate it block by block through a scratch
 * matrix that block_product overwrites completely. Since the output is cleared before the inputs
 * are read, it must not be the same array as an input.
 */
#include "util/block_toeplitz.h"

#include <algorithm>
#include <cassert>

#include "util/fatal_stop.h"
#include "util/fortran_format.h"

namespace {

// work = block a of A times block b of B, the inner sum in index order.
void block_product(const LaggedArray& A, int a, const LaggedArray& B, int b, Matrix& work) {
  const int m = work.rows();
  for (int j = 1; j <= m; ++j)
    for (int i = 1; i <= m; ++i) {
      double sum = 0.0;
      for (int l = 1; l <= m; ++l) sum += A(a, i, l) * B(b, l, j);
      work(i, j) = sum;
    }
}

void check_shapes(const LaggedArray& A, const LaggedArray& out) {
  assert(A.rows() == A.cols());
  assert(out.rows() == A.rows() && out.cols() == A.cols() && out.max_lag() >= A.max_lag());
}

}  // namespace

void btt_inverse(const LaggedArray& A, int kind, int p, LaggedArray& X, std::ostream& console) {
  check_shapes(A, X);
  X.fill(0.0);
  if (kind == kBttGeneralLeadingBlock) {
    stop_with_lines(console, free_format_line({std::string("I can only deal with some kinds of BTT now")}));
  }
  const int nblocks = A.max_lag() + 1;
  const int m = A.rows();
  for (int i = 1; i <= m; ++i) X(0, i, i) = 1.0;
  Matrix work(m, m);
  // Ascending k matters: X_k is built from the finished X_0..X_{k-1}. With p = 2, X_1 = -A_1 and
  // X_2 = -A_1 X_1 = A_1 A_1.
  for (int k = 1; k < nblocks; ++k)
    for (int f = 1; f <= std::min(k, p - 1); ++f) {
      block_product(A, f, X, k - f, work);
      for (int j = 1; j <= m; ++j)
        for (int i = 1; i <= m; ++i) X(k, i, j) -= work(i, j);
    }
}

void btt_product(const LaggedArray& A, int pA, const LaggedArray& B, int pB, LaggedArray& C) {
  check_shapes(A, C);
  assert(B.rows() == A.rows() && B.cols() == A.cols());
  // B may hold fewer blocks than A, as j stops at min(N-1, pB-1).
  assert(std::min(A.max_lag(), pB - 1) <= B.max_lag());
  C.fill(0.0);
  const int nblocks = A.max_lag() + 1;
  const int m = A.rows();
  Matrix work(m, m);
  // For k = 2, pA = 2, pB = 3, j runs 1..2: A_1 B_1 + A_0 B_2.
  for (int k = 0; k < nblocks; ++k)
    for (int j = std::max(0, k - pA + 1); j <= std::min(k, pB - 1); ++j) {
      block_product(A, k - j, B, j, work);
      for (int jj = 1; jj <= m; ++jj)
        for (int i = 1; i <= m; ++i) C(k, i, jj) += work(i, jj);
    }
}
