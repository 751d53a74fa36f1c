/*
 * Checks btt_inverse and btt_product on short sequences of small blocks, where block k stands for
 * lag k. The inverse is compared with powers of a known weight, multiplied back to the identity,
 * and tried with too few or too many blocks; the product is compared with a convolution summed
 * directly. Several outputs start at 5 or 9, so a block left unwritten fails its comparison.
 */
#include "util/block_toeplitz.h"

#include <gtest/gtest.h>

#include <sstream>

#include "util/fatal_stop.h"
#include "util/matrix_algebra.h"

namespace {

// Blocks 0..nblocks-1 of m x m, block k filled from f(k, i, j).
template <typename F>
LaggedArray blocks(int nblocks, int m, F f) {
  // The first size is the highest lag, not a count: nblocks = 5 gives lags 0..4.
  LaggedArray a(nblocks - 1, m, m);
  for (int k = 0; k < nblocks; ++k)
    for (int i = 1; i <= m; ++i)
      for (int j = 1; j <= m; ++j) a(k, i, j) = f(k, i, j);
  return a;
}

// The loops take their bounds from a alone, so b must be at least as large, and an empty a
// compares nothing.
void expect_near(const Matrix& a, const Matrix& b, double tol) {
  for (int i = 1; i <= a.rows(); ++i)
    for (int j = 1; j <= a.cols(); ++j) EXPECT_NEAR(a(i, j), b(i, j), tol) << "(" << i << "," << j << ")";
}

const double kPhi[2][2] = {{0.5, 0.2}, {-0.1, 0.3}};

}  // namespace

TEST(BttInverse, ArOneGivesPowersOfPhi) {
  // A_0 = I (not read), A_1 = -Phi: the inverse holds I, Phi, Phi², ...
  const int n = 5;
  const LaggedArray A = blocks(n, 2, [](int k, int i, int j) { return k == 1 ? -kPhi[i - 1][j - 1] : 77.0; });
  LaggedArray X(n - 1, 2, 2, 9.0);
  btt_inverse(A, 1, 2, X);  // p = 2: the blocks of 77 beyond A_1 are not used
  Matrix phi(2, 2), power(2, 2);
  for (int i = 1; i <= 2; ++i)
    for (int j = 1; j <= 2; ++j) phi(i, j) = kPhi[i - 1][j - 1];
  power(1, 1) = power(2, 2) = 1.0;
  for (int k = 0; k < n; ++k) {
    SCOPED_TRACE(k);
    expect_near(lag_block(X, k), power, 1e-15);
    // Starting from I, the passes compare I, Phi, Phi² and so on; element (1, 1) of Phi² is 0.5 *
    // 0.5 + 0.2 * (-0.1) = 0.23.
    power = multiply(power, phi);
  }
}

TEST(BttInverse, ProductWithInverseIsIdentityAndTruncates) {
  const int n = 4;
  const LaggedArray A =
      blocks(n, 3, [](int k, int i, int j) { return k == 0 ? (i == j ? 1.0 : 0.0) : 0.1 * k + 0.05 * i - 0.07 * j; });
  LaggedArray X(n - 1, 3, 3);
  btt_inverse(A, 1, 7, X);  // p above the block count acts as p = n
  LaggedArray C(n - 1, 3, 3, 5.0);
  // The product does read A_0, so it is a real identity here. Block k sums A_(k-j) X_j over j =
  // 0..k and vanishes for k >= 1 only when the blocks of X cancel.
  btt_product(A, n, X, n, C);
  Matrix identity(3, 3);
  for (int i = 1; i <= 3; ++i) identity(i, i) = 1.0;
  expect_near(lag_block(C, 0), identity, 1e-15);
  for (int k = 1; k < n; ++k) expect_near(lag_block(C, k), Matrix(3, 3), 1e-14);
}

TEST(BttInverse, SingleBlockOrNoUsedBlocksGiveIdentityOnly) {
  const LaggedArray one = blocks(1, 2, [](int, int, int) { return 3.0; });
  LaggedArray X(0, 2, 2, 9.0);
  btt_inverse(one, 1, 1, X);
  EXPECT_EQ(X(0, 1, 1), 1.0);
  EXPECT_EQ(X(0, 1, 2), 0.0);
  const LaggedArray many = blocks(3, 2, [](int, int, int) { return 3.0; });
  LaggedArray Y(3, 2, 2, 9.0);  // longer output: cleared beyond the blocks computed
  // With p = 1 only A_0 is in use, and its values are not read, so the 3.0s leave no trace.
  btt_inverse(many, 1, 1, Y);
  for (int k = 1; k <= 3; ++k) EXPECT_EQ(lag_block(Y, k), Matrix(2, 2));
}

TEST(BttInverse, KindZeroStopsTheRun) {
  const LaggedArray A = blocks(2, 1, [](int, int, int) { return 1.0; });
  LaggedArray X(1, 1, 1);
  std::ostringstream console;
  EXPECT_THROW(btt_inverse(A, 0, 2, X, console), FatalStop);
  EXPECT_EQ(console.str(), " I can only deal with some kinds of BTT now\n");
}

TEST(BttProduct, IsTheTruncatedBlockConvolution) {
  const int n = 4;
  const LaggedArray A = blocks(n, 2, [](int k, int i, int j) { return k + 1.0 + i - 0.5 * j; });
  const LaggedArray B = blocks(n, 2, [](int k, int i, int j) { return 2.0 - k + 0.25 * i * j; });
  struct Case {
    int pA, pB;
  };
  for (const Case c : {Case{4, 4}, Case{2, 3}, Case{1, 1}, Case{1, 4}}) {
    SCOPED_TRACE(testing::Message() << c.pA << " " << c.pB);
    LaggedArray C(n - 1, 2, 2, 9.0);
    btt_product(A, c.pA, B, c.pB, C);
    for (int k = 0; k < n; ++k) {
      Matrix expected(2, 2);
      for (int j = 0; j <= k; ++j) {
        // Blocks at or past the counts act as zero: for pA = 2, pB = 3 and k = 3 only j = 2
        // contributes.
        if (k - j >= c.pA || j >= c.pB) continue;
        const Matrix term = multiply(lag_block(A, k - j), lag_block(B, j));
        for (int r = 1; r <= 2; ++r)
          for (int s = 1; s <= 2; ++s) expected(r, s) += term(r, s);
      }
      expect_near(lag_block(C, k), expected, 1e-13);
    }
  }
}
