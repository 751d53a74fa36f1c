// The moving-block samples: the blocks that cover the series, the range of
// the starts, and the lagged correlations of both variants at their edges.
#include "bootstrap/samples/moving_block_sample.h"

#include <gtest/gtest.h>

#include <cmath>

#include "sample_test_support.h"

namespace {

Matrix test_series(int T, int p) {
  Matrix x(T, p, 0.0);
  for (int j = 1; j <= p; ++j)
    for (int t = 1; t <= T; ++t) x(t, j) = std::sin(1.7 * t + 0.9 * j) + 0.1 * j * t;
  return x;
}

// The lagged correlations of x itself: centred, divided by T, scaled by the
// lag-0 standard deviations.
LaggedArray observed_correlations(const Matrix& x, int K) {
  const int T = x.rows(), p = x.cols();
  Matrix y = x;
  for (int j = 1; j <= p; ++j) {
    double mean = 0.0;
    for (int t = 1; t <= T; ++t) mean += x(t, j);
    mean /= T;
    for (int t = 1; t <= T; ++t) y(t, j) -= mean;
  }
  LaggedArray R(K, p, p, 0.0);
  for (int k = 0; k <= K; ++k)
    for (int i = 1; i <= p; ++i)
      for (int j = 1; j <= p; ++j) {
        double sum = 0.0;
        for (int s = 1; s <= T - k; ++s) sum += y(s + k, i) * y(s, j);
        R(k, i, j) = sum / T;
      }
  LaggedArray C = R;
  for (int k = 0; k <= K; ++k)
    for (int i = 1; i <= p; ++i)
      for (int j = 1; j <= p; ++j) C(k, i, j) = R(k, i, j) / std::sqrt(R(0, i, i) * R(0, j, j));
  return C;
}

TEST(MovingBlocks, BlocksCoverTheSeriesWithAShortLastBlock) {
  struct Case {
    int T, l, nb;
    std::vector<int> lengths;
  };
  for (const Case& c : {Case{10, 3, 4, {3, 3, 3, 1}}, Case{9, 3, 3, {3, 3, 3}}, Case{7, 7, 1, {7}},
                        Case{5, 1, 5, {1, 1, 1, 1, 1}}}) {
    SCOPED_TRACE("T " + std::to_string(c.T) + ", BLOCKLEN " + std::to_string(c.l));
    ASSERT_EQ(block_count(c.T, c.l), c.nb);
    for (int b = 1; b <= c.nb; ++b) EXPECT_EQ(block_length(b, c.T, c.l), c.lengths[static_cast<std::size_t>(b - 1)]);
  }
}

TEST(MovingBlocks, StartsStayWithinTheirRange) {
  // T = 10, BLOCKLEN = 3, lags 0..2: starts 1..8 joined, 1..6 in place.
  const Matrix x = test_series(10, 2);
  for (const int MBBOPT : {kConcatenatedBlocks, kBlockLaggedProducts}) {
    SCOPED_TRACE(MBBOPT);
    const int R = MBBOPT == kConcatenatedBlocks ? 8 : 6;
    MovingBlockSampler sampler(x, 3, 2);
    RandomGeneratorState random = reference_seeds();
    LaggedArray sigma;
    std::vector<int> seen(static_cast<std::size_t>(R + 1), 0);
    for (int b = 0; b < 500; ++b) {
      if (MBBOPT == kConcatenatedBlocks) sampler.block_bootstrap_series(random, sigma);
      else sampler.block_bootstrap_lagged_products(random, sigma);
      for (int k = 1; k <= 4; ++k) {
        const int start = sampler.block_starts()(k);
        ASSERT_GE(start, 1);
        ASSERT_LE(start, R);
        seen[static_cast<std::size_t>(start)] = 1;
      }
    }
    for (int s = 1; s <= R; ++s) EXPECT_EQ(seen[static_cast<std::size_t>(s)], 1) << "start " << s;
  }
}

TEST(MovingBlocks, OneBlockOfTheWholeSeriesGivesItsOwnCorrelations) {
  const Matrix x = test_series(12, 3);
  MovingBlockSampler sampler(x, 12, 3);
  RandomGeneratorState random = reference_seeds();
  LaggedArray sigma;
  sampler.block_bootstrap_series(random, sigma);
  EXPECT_EQ(sampler.block_starts()(1), 1);
  const LaggedArray expected = observed_correlations(x, 3);
  for (int n = 0; n < expected.size(); ++n) EXPECT_NEAR(sigma.data()[n], expected.data()[n], 1e-13);
}

TEST(MovingBlocks, EverySampleHasASymmetricLagZeroWithUnitDiagonal) {
  const Matrix x = test_series(40, 3);
  for (const int MBBOPT : {kConcatenatedBlocks, kBlockLaggedProducts}) {
    SCOPED_TRACE(MBBOPT);
    MovingBlockSampler sampler(x, 4, 2);
    RandomGeneratorState random = reference_seeds();
    LaggedArray sigma;
    for (int b = 0; b < 20; ++b) {
      if (MBBOPT == kConcatenatedBlocks) sampler.block_bootstrap_series(random, sigma);
      else sampler.block_bootstrap_lagged_products(random, sigma);
      for (int i = 1; i <= 3; ++i) {
        EXPECT_NEAR(sigma(0, i, i), 1.0, 1e-15);
        for (int j = 1; j <= 3; ++j) {
          EXPECT_NEAR(sigma(0, i, j), sigma(0, j, i), 1e-15);
          // The joined series pairs its own occasions (Cauchy-Schwarz); blocks
          // kept in place pair theirs with partners outside them.
          if (MBBOPT == kConcatenatedBlocks) {
            EXPECT_LE(std::abs(sigma(1, i, j)), 1.0 + 1e-12);
          }
        }
      }
    }
  }
}

TEST(MovingBlocks, AResampledVariableWithoutVarianceGetsZeroCorrelationsAndAUnitDiagonal) {
  // Variable 2 is 0.1 on every occasion: its centred values would be
  // rounding residue, and dividing by their root would give nonsense.
  Matrix x = test_series(15, 3);
  for (int t = 1; t <= 15; ++t) x(t, 2) = 0.1;
  for (const int MBBOPT : {kConcatenatedBlocks, kBlockLaggedProducts}) {
    SCOPED_TRACE(MBBOPT);
    MovingBlockSampler sampler(x, 2, 1);
    RandomGeneratorState random = reference_seeds();
    LaggedArray sigma;
    const std::vector<int> constant = MBBOPT == kConcatenatedBlocks
                                          ? sampler.block_bootstrap_series(random, sigma)
                                          : sampler.block_bootstrap_lagged_products(random, sigma);
    EXPECT_EQ(constant, std::vector<int>{2});
    for (int k = 0; k <= 1; ++k)
      for (int a = 1; a <= 3; ++a) {
        EXPECT_EQ(sigma(k, 2, a), k == 0 && a == 2 ? 1.0 : 0.0);
        EXPECT_EQ(sigma(k, a, 2), k == 0 && a == 2 ? 1.0 : 0.0);
      }
    EXPECT_NEAR(sigma(0, 1, 1), 1.0, 1e-15);
    EXPECT_TRUE(std::isfinite(sigma(1, 1, 3)));
  }
}

TEST(MovingBlocks, ConstantOnlyWhereTheBlocksFallIsNoVariance) {
  // Occasions 1..4 hold one value and the blocks of 2 can only start at 1
  // or 2 when MBBOPT 2 keeps lags 0..8 of 12 occasions (R = 12 - 8 - 2 + 1 = 3,
  // starts 1..3 reach occasions 1..4): the resampled values are all equal
  // although the series is not.
  Matrix x = test_series(12, 2);
  for (int t = 1; t <= 4; ++t) x(t, 1) = 0.25;
  MovingBlockSampler sampler(x, 2, 8);
  RandomGeneratorState random = reference_seeds();
  LaggedArray sigma;
  for (int b = 0; b < 10; ++b) {
    EXPECT_EQ(sampler.block_bootstrap_lagged_products(random, sigma), std::vector<int>{1});
    EXPECT_EQ(sigma(0, 1, 1), 1.0);
    EXPECT_EQ(sigma(3, 2, 1), 0.0);
  }
}

}  // namespace
