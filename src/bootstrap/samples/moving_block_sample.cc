/*
 * Resamples one series in blocks and turns each replication into lagged correlations. Both public
 * methods draw the block starts into nrn first, then form lagged products, find the variables that
 * did not vary and scale the rest. They share the work arrays, so each call overwrites the starts
 * and sums of the one before. They differ in whether a lagged partner comes from the joined sample
 * or from the observed series.
 */
#include "bootstrap/samples/moving_block_sample.h"

#include <cassert>
#include <cmath>

#include "bootstrap/samples/sample_lagged_matrices.h"

// With T = 10 and BLOCKLEN = 4 there are 2 + 1 = 3 blocks, of 4, 4 and 2 occasions; when BLOCKLEN
// divides T the last block is full.
int block_count(int T, int BLOCKLEN) {
  assert(T >= 1 && BLOCKLEN >= 1);
  return T / BLOCKLEN + (T % BLOCKLEN != 0 ? 1 : 0);
}

int block_length(int b, int T, int BLOCKLEN) {
  const int nb = block_count(T, BLOCKLEN);
  assert(1 <= b && b <= nb);
  return b < nb ? BLOCKLEN : T - (nb - 1) * BLOCKLEN;
}

// For u = 0.5 and R = 7 the start is trunc(4.5) = 4.
void draw_block_starts(RandomGeneratorState& random, int R, IntVector& nrn) {
  assert(R >= 1);
  // The product is formed in floating point and truncated toward zero.
  for (int b = 1; b <= nrn.size(); ++b) nrn(b) = static_cast<int>(uniform_random(random) * R + 1.0);
}

MovingBlockSampler::MovingBlockSampler(const Matrix& x_raw, int BLOCKLEN, int K)
    : x_raw(x_raw), BLOCKLEN(BLOCKLEN), K(K), T(x_raw.rows()), p(x_raw.cols()) {
  assert(1 <= BLOCKLEN && BLOCKLEN <= T && K >= 0);
  nrn.assign(block_count(T, BLOCKLEN), 0);
  x_rawboot.assign(T, p, 0.0);
  x_mean.assign(p, 0.0);
  x_rawc.assign(T, p, 0.0);
  sd_lag0.assign(p, 0.0);
}

std::vector<int> MovingBlockSampler::block_bootstrap_series(RandomGeneratorState& random, LaggedArray& BlockSigma) {
  // The last allowed start leaves room for a full block: T = 10 and BLOCKLEN = 4 give starts 1..7,
  // and block 7 ends at occasion 10.
  draw_block_starts(random, T - BLOCKLEN + 1, nrn);
  for (int b = 1; b <= nrn.size(); ++b) {
    const int first = (b - 1) * BLOCKLEN;
    for (int j = 1; j <= p; ++j)
      for (int c = 0; c < block_length(b, T, BLOCKLEN); ++c) x_rawboot(first + 1 + c, j) = x_raw(nrn(b) + c, j);
  }
  // Equality is tested on the raw values, before centring overwrites them.
  const std::vector<int> constant = constant_columns(x_rawboot);
  centre_columns(x_rawboot);
  BlockSigma.assign(K, p, p, 0.0);
  lagged_cross_products(x_rawboot, BlockSigma);
  scale_to_correlations(constant, BlockSigma);
  return constant;
}

std::vector<int> MovingBlockSampler::block_bootstrap_lagged_products(RandomGeneratorState& random,
                                                                     LaggedArray& BlockSigma) {
  assert(BLOCKLEN + K <= T);
  // The range is K shorter so that partners up to K later exist: with T = 10, BLOCKLEN = 4 and K =
  // 2 the last start is 5, its block ends at 8 and its partners at 10.
  draw_block_starts(random, T - K - BLOCKLEN + 1, nrn);
  const double reciprocal = 1.0 / T;
  for (int j = 1; j <= p; ++j) {
    double sum = 0.0;
    for (int b = 1; b <= nrn.size(); ++b)
      for (int c = 0; c < block_length(b, T, BLOCKLEN); ++c) sum += x_raw(nrn(b) + c, j);
    x_mean(j) = reciprocal * sum;
    // Every occasion is centred, drawn or not, because a partner k later may lie outside all drawn
    // blocks.
    for (int t = 1; t <= T; ++t) x_rawc(t, j) = x_raw(t, j) - x_mean(j);
  }
  BlockSigma.assign(K, p, p, 0.0);
  // sigma(k, i, j) += Σ_{c=0}^{len(b)-1} x_rawc(nrn(b)+k+c, i) x_rawc(nrn(b)+c, j), block by block
  for (int b = 1; b <= nrn.size(); ++b) {
    const int start = nrn(b);
    const int len = block_length(b, T, BLOCKLEN);
    for (int k = 0; k <= K; ++k)
      for (int j = 1; j <= p; ++j)
        for (int i = 1; i <= p; ++i) {
          double sum = 0.0;
          for (int c = 0; c < len; ++c) sum += x_rawc(start + k + c, i) * x_rawc(start + c, j);
          BlockSigma(k, i, j) += sum;
        }
  }
  const std::vector<int> constant = constant_resampled_variables();
  scale_to_correlations(constant, BlockSigma);
  return constant;
}

std::vector<int> MovingBlockSampler::constant_resampled_variables() const {
  std::vector<int> constant;
  for (int j = 1; j <= p; ++j) {
    const double first = x_raw(nrn(1), j);
    bool equal = true;
    for (int b = 1; b <= nrn.size() && equal; ++b)
      for (int c = 0; c < block_length(b, T, BLOCKLEN) && equal; ++c) equal = x_raw(nrn(b) + c, j) == first;
    if (equal) constant.push_back(j);
  }
  return constant;
}

// sigma := sigma (1/T); then for i = 1..p in order row i and then column i
// of every lag times 1/sd_lag0(i), sd_lag0 taken from the lag-0 diagonal
// before any scaling. A variable without variance is left out of the
// scaling and cleared instead.
void MovingBlockSampler::scale_to_correlations(const std::vector<int>& constant, LaggedArray& sigma) {
  const double reciprocal = 1.0 / T;
  for (int j = 1; j <= p; ++j)
    for (int i = 1; i <= p; ++i)
      for (int k = 0; k <= K; ++k) sigma(k, i, j) *= reciprocal;
  for (int i = 1; i <= p; ++i) sd_lag0(i) = std::sqrt(sigma(0, i, i));
  // One cursor is enough because constant is ascending. Skipping these variables avoids dividing
  // by a zero deviation.
  std::size_t next_constant = 0;
  for (int i = 1; i <= p; ++i) {
    if (next_constant < constant.size() && constant[next_constant] == i) {
      ++next_constant;
      continue;
    }
    // The diagonal entry is scaled once with its row and once with its column: a variance of 4
    // goes to 2 and then to 1.
    const double scale = 1.0 / sd_lag0(i);
    for (int j = 1; j <= p; ++j)
      for (int k = 0; k <= K; ++k) sigma(k, i, j) *= scale;
    for (int a = 1; a <= p; ++a)
      for (int k = 0; k <= K; ++k) sigma(k, a, i) *= scale;
  }
  clear_constant_variables(constant, sigma);
}
