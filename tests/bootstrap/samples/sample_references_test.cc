// Samples draw for draw against an independent simulation of the same
// streams: tests/fixtures/bootstrap/samples/make_sample_references.py (numpy,
// with its own Wichmann-Hill generator and polar normal deviates), committed
// as sample_references.txt. The seeds after a parametric sample check that
// exactly the listed number of deviates was drawn.
#include <gtest/gtest.h>

#include <sstream>

#include "bootstrap/samples/moving_block_sample.h"
#include "bootstrap/samples/parametric_sample.h"
#include "sample_test_support.h"

namespace {

// Runs the parametric and moving-block samplers from fixed seeds and compares each lagged array
// they fill with a stored reference row. A test finds its rows by a name made of the case name and
// a suffix such as _record or _starts. Within a case one generator state passes through the
// successive samples, so a wrong number of draws in one sample also spoils those after it.
constexpr double kTolerance = 1e-12;

// The reference rows hold doubles, so each seed is cast back to int and compared exactly. A failed
// size assertion ends this helper but not the calling test.
void expect_seeds(const RandomGeneratorState& state, const std::vector<double>& expected) {
  ASSERT_EQ(expected.size(), 3u);
  for (int c = 0; c < 3; ++c) EXPECT_EQ(state.seeds[c], static_cast<int>(expected[static_cast<std::size_t>(c)]));
}

TEST(SampleReferences, ParametricSamplesFollowTheDrawOrder) {
  const auto references = sample_references();
  struct Case {
    const char* name;
    ParametricModel model;
    ParametricSampleOptions options;
    int samples;  // individuals times replications, in drawing order
  };
  const Case cases[] = {
      {"arma11", arma11_model(), {kContinuousSamples, false, false, 6, 2}, 4},
      {"var2_spear", var2_spear_model(), {kContinuousSamples, true, false, 5, 3}, 1},
      {"arma11_pfactor", arma11_model(), {kContinuousSamples, false, true, 6, 2}, 1},
  };
  std::ostringstream console, report;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<std::vector<double>>& expected = references.at(std::string(c.name) + "_record");
    ASSERT_EQ(expected.size(), static_cast<std::size_t>(c.samples));
    ParametricSampler sampler(c.model, c.options, Matrix(), NameList(), console, report);
    // Set once per case, outside the sample loop: sample n + 1 goes on where sample n stopped.
    // Setting the seeds inside the loop would redraw the first stretch of the stream each time.
    RandomGeneratorState random = reference_seeds();
    LaggedArray sigma;
    for (int n = 0; n < c.samples; ++n) {
      SCOPED_TRACE("sample " + std::to_string(n + 1));
      EXPECT_TRUE(sampler.simulate_parametric_sample(random, sigma).empty());
      EXPECT_EQ(sigma.max_lag(), c.options.K);
      expect_record_near(sigma, expected[static_cast<std::size_t>(n)], kTolerance);
    }
    expect_seeds(random, references.at(std::string(c.name) + "_seeds_after")[0]);
  }
  EXPECT_EQ(report.str(), "");
}

TEST(SampleReferences, CategoryScoresWithAVariableThatHasNoThresholds) {
  const auto references = sample_references();
  Matrix ThresholdPop(2, 11, 0.0);
  // Row 1 bounds three categories, cut at -0.5 and 0.4. Row 2 has the outer bounds alone, so every
  // score of variable 2 falls in one category and the sampler returns its number, 2, as that of a
  // constant variable.
  ThresholdPop(1, 1) = -1e10;
  ThresholdPop(1, 2) = -0.5;
  ThresholdPop(1, 3) = 0.4;
  ThresholdPop(1, 4) = 1e10;
  ThresholdPop(2, 1) = -1e10;
  ThresholdPop(2, 2) = 1e10;
  std::ostringstream console, report;
  ParametricSampler sampler(arma11_model(), {kCategoryScores, false, false, 6, 2}, ThresholdPop, NameList(), console,
                            report);
  RandomGeneratorState random = reference_seeds();
  LaggedArray sigma;
  EXPECT_EQ(sampler.simulate_parametric_sample(random, sigma), std::vector<int>{2});
  expect_record_near(sigma, references.at("arma11_genman3_record")[0], kTolerance);
}

TEST(SampleReferences, MovingBlocksDrawTheirStartsAndFormTheirCorrelations) {
  const auto references = sample_references();
  const std::vector<double>& series = references.at("mbb_series")[0];
  Matrix x_raw(10, 2, 0.0);
  // Copies straight into the matrix storage: the row must be in storage order and hold no more
  // than 10 * 2 = 20 values, as std::copy checks no bound.
  std::copy(series.begin(), series.end(), x_raw.data());
  for (const int MBBOPT : {kConcatenatedBlocks, kBlockLaggedProducts}) {
    const std::string name = MBBOPT == kConcatenatedBlocks ? "mbb1" : "mbb2";
    SCOPED_TRACE(name);
    const auto& starts = references.at(name + "_starts");
    const auto& records = references.at(name + "_record");
    MovingBlockSampler sampler(x_raw, 3, 2);
    // Both options start from the same seeds; the second replication continues the stream of the
    // first.
    RandomGeneratorState random = reference_seeds();
    LaggedArray BlockSigma;
    for (std::size_t b = 0; b < 2; ++b) {
      SCOPED_TRACE("replication " + std::to_string(b + 1));
      const std::vector<int> constant = MBBOPT == kConcatenatedBlocks
                                            ? sampler.block_bootstrap_series(random, BlockSigma)
                                            : sampler.block_bootstrap_lagged_products(random, BlockSigma);
      EXPECT_TRUE(constant.empty());
      ASSERT_EQ(sampler.block_starts().size(), 4);  // 3, 3, 3 and the short last block of 1
      for (int k = 1; k <= 4; ++k) EXPECT_EQ(sampler.block_starts()(k), static_cast<int>(starts[b][k - 1]));
      expect_record_near(BlockSigma, records[b], kTolerance);
    }
  }
}

}  // namespace
