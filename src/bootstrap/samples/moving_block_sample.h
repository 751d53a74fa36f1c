#pragma once
// Moving-block samples of one individual's observed series: blocks of
// BLOCKLEN consecutive occasions drawn at random, stored as the lagged
// correlations of lags 0..K of the sample.
//
// T occasions make nb = ceil(T / BLOCKLEN) blocks: nb - 1 of BLOCKLEN
// occasions and a last block of T - (nb - 1) BLOCKLEN. A replication draws
// the nb block starts, one uniform each, and nothing else: start(b) =
// trunc(u R + 1), with R = T - BLOCKLEN + 1 when the blocks are joined
// into a new series (MBBOPT 1) and R = T - K - BLOCKLEN + 1 when each block
// keeps its place and its partners K lags later (MBBOPT 2).
#include <vector>

#include "run/run_options.h"
#include "util/matrix.h"
#include "util/random.h"

int block_count(int T, int BLOCKLEN);
// The occasions of block b (1..nb).
int block_length(int b, int T, int BLOCKLEN);

// nrn(b) := trunc(u R + 1) for b = 1..nrn.size(), one uniform_random each,
// in order; every start lies in 1..R.
void draw_block_starts(RandomGeneratorState& random, int R, IntVector& nrn);

// The samples of one individual's series x_raw (T x p, occasions as rows;
// not changed). The work arrays are sized once and reused.
class MovingBlockSampler {
 public:
  // K: the largest lag of the matrices formed. Needs 1 <= BLOCKLEN <= T,
  // and BLOCKLEN + K <= T for MBBOPT 2.
  MovingBlockSampler(const Matrix& x_raw, int BLOCKLEN, int K);

  // Both fill BlockSigma (resized to lags 0..K, p x p) with the lagged
  // correlations of one sample: sums of lagged products of the centred
  // values multiplied by 1/T, then every entry divided by the square roots
  // of the two lag-0 diagonal entries (unit lag-0 diagonal). A variable
  // whose resampled values are all equal has no variance: it is returned
  // (ascending) and gets zero correlations and a unit lag-0 diagonal.
  //
  // MBBOPT 1: the blocks are joined into a new series of T occasions, which
  // is centred by its mean; the lagged pairs run across the joins.
  std::vector<int> block_bootstrap_series(RandomGeneratorState& random, LaggedArray& BlockSigma);
  // MBBOPT 2: the observed series is centred by the mean of the T resampled
  // values, and each drawn block adds the products of its own occasions
  // with the occasions k later in the observed series.
  std::vector<int> block_bootstrap_lagged_products(RandomGeneratorState& random, LaggedArray& BlockSigma);

  // The starts of the last replication, in drawing order.
  const IntVector& block_starts() const { return nrn; }

 private:
  std::vector<int> constant_resampled_variables() const;
  void scale_to_correlations(const std::vector<int>& constant, LaggedArray& sigma);

  const Matrix x_raw;
  const int BLOCKLEN;
  const int K;
  int T, p;
  IntVector nrn;      // (nb): block starts
  Matrix x_rawboot;   // (T, p): the joined blocks (MBBOPT 1)
  Vector x_mean;      // (p): mean of the resampled values (MBBOPT 2)
  Matrix x_rawc;      // (T, p): the observed series centred by x_mean (MBBOPT 2)
  Vector sd_lag0;     // (p)
};
